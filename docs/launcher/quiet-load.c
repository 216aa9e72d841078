/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Loads each file named on the command line without logging anything: the
 * reason a file does not load is the caller's, to show or to skip. */
#include <stdio.h>
#include <sys/stat.h>

#include <glib/gstdio.h>
#include <tolvane-glib.h>

/* Opening a FIFO that has no writer waits for one, so whatever stat() finds
 * that is not a regular file is turned away before anything opens it. */
static GCorvelEntry *
load_quietly (const char *path, GError **error)
{
  GStatBuf st;
  if (g_stat (path, &st) == 0 && !S_ISREG (st.st_mode))
    {
      g_set_error_literal (error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
                           "Not a regular file");
      return NULL;
    }
  g_autoptr (GKeyFile) key_file = g_key_file_new ();
  if (!g_key_file_load_from_file (key_file, path, G_KEY_FILE_NONE, error))
    return NULL;
  return g_corvel_entry_new_from_keyfile (key_file);
}

int
main (int argc, char **argv)
{
  for (int i = 1; i < argc; i++)
    {
      g_autoptr (GError) error = NULL;
      g_autoptr (GCorvelEntry) entry = load_quietly (argv[i], &error);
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
