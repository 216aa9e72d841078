/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Usage: language FILE LANGUAGE
 * Prints the entry's name in the user's languages, then in LANGUAGE. Only
 * an entry loaded with G_KEY_FILE_KEEP_TRANSLATIONS can answer in a
 * language that is not the user's. */
#include <stdio.h>

#include <tolvane-launcher.h>

int
main (int argc, char **argv)
{
  if (argc != 3)
    {
      fprintf (stderr, "Usage: language FILE LANGUAGE\n");
      return 2;
    }
  g_autoptr (GError) error = NULL;
  g_autoptr (GCorvelEntry) entry =
      tolvane_entry_load (argv[1], G_KEY_FILE_KEEP_TRANSLATIONS, &error);
  if (entry == NULL)
    {
      fprintf (stderr, "%s: %s\n", argv[1], error->message);
      return 1;
    }
  g_autofree gchar *users =
      tolvane_entry_locale_string (entry, "Desktop Entry", "Name", NULL);
  g_autofree gchar *chosen =
      tolvane_entry_locale_string (entry, "Desktop Entry", "Name", argv[2]);
  printf ("Name: %s\n", users != NULL ? users : "(none)");
  printf ("Name[%s]: %s\n", argv[2], chosen != NULL ? chosen : "(none)");
  return 0;
}
