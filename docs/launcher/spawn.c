/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Usage: spawn ENTRY [FILE...]
 * Starts the entry's program on the files, as a launcher does when files
 * are dropped on it, and prints each command it starts. An entry with
 * Terminal=true runs inside the terminal that TERMINAL names, a command
 * line that the entry's command is appended to, such as "xterm -e". */
#include <stdio.h>

#include <tolvane-launcher.h>

/* The terminal is the desktop's choice, not the entry's: here TERMINAL's. */
static gchar **
terminal_argv (GError **error)
{
  const char *terminal = g_getenv ("TERMINAL");
  gchar **argv = NULL;
  if (terminal == NULL)
    g_set_error_literal (error, G_SHELL_ERROR, G_SHELL_ERROR_EMPTY_STRING,
                         "Terminal=true, and TERMINAL names no terminal");
  else
    g_shell_parse_argv (terminal, NULL, &argv, error);
  return argv;
}

static gboolean
start (GCorvelEntry *entry, const char *path, gchar **files, GError **error)
{
  g_auto (GStrv) terminal = NULL;
  if (g_corvel_entry_get_terminal (entry) &&
      (terminal = terminal_argv (error)) == NULL)
    return FALSE;
  g_auto (TolvaneCommands) commands =
      tolvane_entry_exec_argv (entry, NULL, (const gchar *const *) files, path,
                               TOLVANE_EXEC_NONE, error);
  if (commands == NULL)
    return FALSE;
  /* The entry's working folder, when it names one. */
  g_autofree gchar *dir = g_corvel_entry_get_path (entry);
  gboolean started = TRUE;
  for (gchar ***command = commands; started && *command != NULL; command++)
    {
      /* Borrowed strings: the terminal's words, then the command's. */
      g_autoptr (GPtrArray) argv = g_ptr_array_new ();
      for (gchar **arg = terminal; arg != NULL && *arg != NULL; arg++)
        g_ptr_array_add (argv, *arg);
      for (gchar **arg = *command; *arg != NULL; arg++)
        g_ptr_array_add (argv, *arg);
      g_ptr_array_add (argv, NULL);
      gchar **args = (gchar **) argv->pdata;
      started = g_spawn_async (dir, args, NULL, G_SPAWN_SEARCH_PATH, NULL, NULL,
                               NULL, error);
      if (started)
        {
          g_autofree gchar *shown = g_strjoinv (" ", args);
          printf ("started: %s\n", shown);
          /* Written before the next fork, whose child would otherwise
           * hold a copy of it. */
          fflush (stdout);
        }
    }
  return started;
}

int
main (int argc, char **argv)
{
  if (argc < 2)
    {
      fprintf (stderr, "Usage: spawn ENTRY [FILE...]\n");
      return 2;
    }
  g_autoptr (GError) error = NULL;
  g_autoptr (GCorvelEntry) entry =
      tolvane_entry_load (argv[1], G_KEY_FILE_NONE, &error);
  if (entry == NULL || !start (entry, argv[1], argv + 2, &error))
    {
      fprintf (stderr, "%s: %s\n", argv[1], error->message);
      return 1;
    }
  return 0;
}
