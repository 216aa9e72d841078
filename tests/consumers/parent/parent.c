/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

#include <stdio.h>
#include <string.h>
#include <tolvane-glib.h>

int
main (void)
{
  static const char text[] = "[Desktop Entry]\nExec=editor %U\n";
  g_autoptr (GCorvelEntry) entry =
      g_corvel_entry_new_from_bytes (text, sizeof text - 1);
  g_autofree gchar *exec = g_corvel_entry_get_exec (entry);
  /* Only backslash sequences are decoded in a key file, so %U is expected back unchanged; the NULL
     test comes first because strcmp() needs a string. */
  if (exec == NULL || strcmp (exec, "editor %U") != 0)
    return 1;
  printf ("parent ok: %s\n", exec);
  return 0;
}
