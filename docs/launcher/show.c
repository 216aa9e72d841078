/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Usage: show FILE...
 * Says for each file whether a launcher shows it on the current desktops,
 * those that XDG_CURRENT_DESKTOP lists. */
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
        printf ("%s: skipped: %s\n", argv[i], error->message);
      else
        printf ("%s: %s\n", argv[i],
                tolvane_entry_should_show (entry, NULL) ? "shown"
                                                        : "not shown");
    }
  return 0;
}
