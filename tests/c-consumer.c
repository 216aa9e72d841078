/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Proves the public header is C99: compiled as C, with warnings as errors. */
#include "tolvane-glib.h"

#include <string.h>

static int
check (void)
{
  static const char text[] = "[Desktop Entry]\nName=Editor\nTerminal=true\n";
  g_autoptr (GCorvelEntry) entry =
      g_corvel_entry_new_from_bytes (text, sizeof text - 1);
  g_autofree gchar *name = NULL;
  bool terminal;

  if (entry == NULL)
    return 1;
  name = g_corvel_entry_value (entry, "Desktop Entry", "Name");
  terminal = g_corvel_entry_bool_value (entry, "Desktop Entry", "Terminal");
  if (name == NULL || strcmp (name, "Editor") != 0)
    return 2;
  if (sizeof terminal != 1 || terminal != 1)
    return 3;
  return g_corvel_entry_ref (entry) == entry ? (g_corvel_entry_unref (entry), 0)
                                             : 4;
}

int
main (void)
{
  return check ();
}
