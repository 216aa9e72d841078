/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Usage: open FILE
 * Opens a file as a file manager does: its type by its name, the default
 * application for that type, and the application's command for the file. */
#include <stdio.h>

#include <tolvane-launcher.h>

static gboolean
open_file (const char *file, GError **error)
{
  /* A name no pattern knows is just bytes. */
  g_autofree gchar *named = tolvane_mime_type_for_name (file);
  const gchar *type = named != NULL ? named : "application/octet-stream";
  g_autofree gchar *id = tolvane_mime_default (type, NULL);
  g_autofree gchar *path =
      id != NULL ? tolvane_lookup (TOLVANE_WALK_APPLICATIONS, id) : NULL;
  if (path == NULL)
    {
      g_set_error (error, G_FILE_ERROR, G_FILE_ERROR_NOENT,
                   "no application opens %s", type);
      return FALSE;
    }
  g_autoptr (GCorvelEntry) entry = tolvane_entry_load (path, 0, error);
  const gchar *const files[] = { file, NULL };
  gchar ***commands = entry != NULL
                          ? tolvane_entry_exec_argv (entry, NULL, files, path,
                                                     TOLVANE_EXEC_NONE, error)
                          : NULL;
  if (commands == NULL)
    return FALSE;
  gboolean started = TRUE;
  for (gchar ***command = commands; started && *command != NULL; command++)
    if ((started = g_spawn_async (NULL, *command, NULL, G_SPAWN_SEARCH_PATH,
                                  NULL, NULL, NULL, error)))
      printf ("%s: %s with %s\n", file, type, id);
  tolvane_exec_argv_free (commands);
  return started;
}

int
main (int argc, char **argv)
{
  g_autoptr (GError) error = NULL;
  if (argc != 2)
    {
      fprintf (stderr, "Usage: open FILE\n");
      return 2;
    }
  if (!open_file (argv[1], &error))
    {
      fprintf (stderr, "%s: %s\n", argv[1], error->message);
      return 1;
    }
  return 0;
}
