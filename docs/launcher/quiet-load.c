/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Usage: quiet-load FILE...
 * Loads each file and prints its name, or why it was skipped. Nothing is
 * logged: the reason is the caller's, to show or to pass over. */
#include <stdio.h>

#include <tolvane-launcher.h>

int
main (int argc, char **argv)
{
  for (int i = 1; i < argc; i++)
    {
      g_autoptr (GError) error = NULL;
      g_autoptr (GCorvelEntry) entry =
          tolvane_entry_load (argv[i], G_KEY_FILE_NONE, &error);
      if (entry == NULL)
        {
          printf ("%s: skipped: %s\n", argv[i], error->message);
          continue;
        }
      g_autofree gchar *name =
          g_corvel_entry_get_locale_string (entry, "Desktop Entry", "Name");
      printf ("%s: %s\n", argv[i], name != NULL ? name : "(no name)");
    }
  return 0;
}
