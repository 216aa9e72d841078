/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Usage: language FILE LANGUAGE
 * Prints the entry's name in the user's languages, then in LANGUAGE. A
 * path load keeps only the translations of the user's languages; a key
 * file loaded with G_KEY_FILE_KEEP_TRANSLATIONS keeps them all, and the
 * entry made from it shares it. */
#include <stdio.h>

#include <tolvane-glib.h>

int
main (int argc, char **argv)
{
  if (argc != 3)
    {
      fprintf (stderr, "Usage: language FILE LANGUAGE\n");
      return 2;
    }
  g_autoptr (GKeyFile) key_file = g_key_file_new ();
  g_autoptr (GError) error = NULL;
  if (!g_key_file_load_from_file (key_file, argv[1],
                                  G_KEY_FILE_KEEP_TRANSLATIONS, &error))
    {
      fprintf (stderr, "%s: %s\n", argv[1], error->message);
      return 1;
    }
  g_autoptr (GCorvelEntry) entry = g_corvel_entry_new_from_keyfile (key_file);

  g_autofree gchar *users =
      g_corvel_entry_get_locale_string (entry, "Desktop Entry", "Name");
  /* "de_AT" falls back to "de", and any language to the untranslated name. */
  g_autofree gchar *chosen = g_key_file_get_locale_string (
      key_file, "Desktop Entry", "Name", argv[2], NULL);
  printf ("Name: %s\n", users != NULL ? users : "(none)");
  printf ("Name[%s]: %s\n", argv[2], chosen != NULL ? chosen : "(none)");
  return 0;
}
