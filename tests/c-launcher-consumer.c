/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Proves the launcher's header is C99: compiled as C, with warnings as
 * errors, calling each of its functions once; the commands are held with
 * g_auto (TolvaneCommands), which frees them (valgrind checks it). */
#include "tolvane-launcher.h"

#include <string.h>

static gboolean
count (const gchar *desktop_id, const gchar *path, const GError *error,
       gpointer user_data)
{
  (void) desktop_id;
  (void) path;
  (void) error;
  ++*(int *) user_data;
  return TRUE;
}

/* Each failed step returns its own number, 1 to 9, which main passes on as the exit status, so a
   failing run tells which step broke. */
static int
check (void)
{
  static const char text[] = "[Desktop Entry]\nType=Application\n"
                             "Name=Editor\nName[de]=Bearbeiter\n"
                             "Keywords=text;\nExec=editor %f\n";
  static const gchar *const files[] = { "/a", "file:///b", NULL };
  static const gchar *const desktops[] = { "Tarn", NULL };
  static const gchar *const none[] = { "/nonexistent", NULL };
  /* The size leaves out the string's closing NUL. Keeping translations makes Name[de] available
     whatever languages the process runs in. */
  g_autoptr (GCorvelEntry) entry = tolvane_entry_load_data (
      text, sizeof text - 1, G_KEY_FILE_KEEP_TRANSLATIONS, NULL);
  /* The cleanup variables start as NULL because an early return frees them all, even those not yet
     assigned. */
  g_autoptr (GCorvelEntry) missing = NULL;
  g_autoptr (GError) error = NULL;
  g_autofree gchar *name = NULL;
  g_auto (GStrv) keywords = NULL;
  g_auto (GStrv) dirs = NULL;
  g_auto (TolvaneCommands) commands = NULL;
  g_autoptr (GError) exec_error = NULL;
  gsize length = 0;
  int found = 0;

  if (entry == NULL)
    return 1;
  missing =
      tolvane_entry_load ("/nonexistent/a.desktop", G_KEY_FILE_NONE, &error);
  if (missing != NULL ||
      !g_error_matches (error, G_FILE_ERROR, G_FILE_ERROR_NOENT))
    return 2;
  name = tolvane_entry_locale_string (entry, "Desktop Entry", "Name", "de");
  if (name == NULL || strcmp (name, "Bearbeiter") != 0)
    return 3;
  /* The semicolon in "text;" ends the item rather than starting an empty second one, so the length
     is 1. */
  keywords = tolvane_entry_locale_string_list (entry, "Desktop Entry",
                                               "Keywords", NULL, &length);
  if (keywords == NULL || length != 1)
    return 4;
  dirs = tolvane_walk_dirs (TOLVANE_WALK_AUTOSTART);
  if (dirs == NULL || dirs[0] == NULL)
    return 5;
  /* The only folder given does not exist, so count is not called and found stays 0. */
  tolvane_walk (TOLVANE_WALK_APPLICATIONS, none, count, &found);
  if (found != 0)
    return 6;
  if (!tolvane_entry_should_show (entry, desktops) ||
      !tolvane_entry_should_autostart (entry, desktops))
    return 7;
  /* %f takes one file per command, so two files give two commands and then a NULL. The second is
     "editor" "/b", its file URI turned into a path, so commands[1][1] is "/b". */
  commands = tolvane_entry_exec_argv (entry, NULL, files, NULL,
                                      TOLVANE_EXEC_STRICT, &exec_error);
  if (commands == NULL || commands[2] != NULL ||
      strcmp (commands[1][1], "/b") != 0)
    return 8;
  if (tolvane_exec_error_quark () != TOLVANE_EXEC_ERROR)
    return 9;
  return 0;
}

int
main (void)
{
  return check ();
}
