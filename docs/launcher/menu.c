/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Usage: menu [LANGUAGE]
 * Prints this machine's menu: "ID<TAB>Name" for each entry that shows on
 * the current desktops, named in LANGUAGE or else the user's languages. */
#include <stdio.h>

#include <tolvane-launcher.h>

static gboolean
print_entry (const gchar *id, const gchar *path, const GError *error,
             gpointer language)
{
  /* Every translation is kept, so that any LANGUAGE can be read. */
  g_autoptr (GCorvelEntry) entry =
      error == NULL
          ? tolvane_entry_load (path, G_KEY_FILE_KEEP_TRANSLATIONS, NULL)
          : NULL;
  if (entry != NULL && tolvane_entry_should_show (entry, NULL))
    {
      g_autofree gchar *name = tolvane_entry_locale_string (
          entry, "Desktop Entry", "Name", language);
      printf ("%s\t%s\n", id, name != NULL ? name : id);
    }
  return TRUE;
}

int
main (int argc, char **argv)
{
  tolvane_walk (TOLVANE_WALK_APPLICATIONS, NULL, print_entry,
                argc > 1 ? argv[1] : NULL);
  return 0;
}
