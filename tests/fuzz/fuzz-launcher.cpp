// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// libFuzzer target, over the seeds and dictionary of fuzz-entry: loads the
// input through the launcher library and asks what a launcher asks of an
// entry, all together: should-show and should-autostart on the desktops of
// the input's first line ("DESKTOP:DESKTOP LANGUAGE") and on the
// environment's, every key of every group in that language, in C and in
// the process's languages, and every group's commands in both modes.
// Aborts where the answers break a promise of the reference:
// - an entry that a menu shows, a session starts;
// - desktops given as a list answer as XDG_CURRENT_DESKTOP holding them;
// - a translated lookup finds a value wherever the untranslated key has
//   one, C reads the untranslated value, and a list's length is its count;
// - every command error is in TOLVANE_EXEC_ERROR.
// Every result is freed, so leaks show up under LeakSanitizer.
#include "fuzz.h"
#include "tolvane-launcher.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

namespace
{
// What XDG_CURRENT_DESKTOP holds, set once: a variable set anew for each
// input would keep every value it ever held.
const gchar *const kCurrent[] = { "GNOME", "", "KDE", NULL };

void
ask_show (GCorvelEntry *entry, const gchar *const *desktops)
{
  bool show = tolvane_entry_should_show (entry, desktops);
  bool autostart = tolvane_entry_should_autostart (entry, desktops);
  check (!show || autostart);
}

void
ask_key (GCorvelEntry *entry, const gchar *group, const gchar *key,
         const gchar *language)
{
  g_autofree gchar *plain = g_corvel_entry_value (entry, group, key);
  for (const gchar *in : { language, "C", (const gchar *) NULL })
    {
      g_autofree gchar *value =
          tolvane_entry_locale_string (entry, group, key, in);
      check (plain == NULL || value != NULL);
      if (in != NULL && strcmp (in, "C") == 0)
        check (g_strcmp0 (value, plain) == 0);
      gsize length = 99;
      g_auto (GStrv) list =
          tolvane_entry_locale_string_list (entry, group, key, in, &length);
      check (list == NULL ? length == 0 : length == g_strv_length (list));
    }
}

const gchar *const kTargets[] = { "file:///tmp/a%20b", "/tmp/c'd;e", "", NULL };

void
ask_commands (GCorvelEntry *entry, const gchar *group)
{
  for (TolvaneExecFlags flags : { TOLVANE_EXEC_NONE, TOLVANE_EXEC_STRICT })
    for (const gchar *const *targets :
         { (const gchar *const *) NULL, kTargets })
      {
        GError *error = NULL;
        gchar ***commands = tolvane_entry_exec_argv (
            entry, group, targets, "/apps/x.desktop", flags, &error);
        check ((commands == NULL) == (error != NULL));
        check (error == NULL || error->domain == TOLVANE_EXEC_ERROR);
        g_clear_error (&error);
        tolvane_exec_argv_free (commands);
      }
}

} // namespace

extern "C" int
LLVMFuzzerInitialize (int *, char ***)
{
  g_log_set_writer_func (silent, NULL, NULL);
  // One language's translations kept, so the process's lookups have work.
  g_setenv ("LANGUAGE", "de", TRUE);
  g_autofree gchar *current = g_strjoinv (":", const_cast<gchar **> (kCurrent));
  g_setenv ("XDG_CURRENT_DESKTOP", current, TRUE);
  return 0;
}

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  const char *text = reinterpret_cast<const char *> (data);
  GCorvelEntry *entry =
      tolvane_entry_load_data (text, size, G_KEY_FILE_KEEP_TRANSLATIONS, NULL);
  if (entry == NULL)
    return 0;

  // The first line: desktops, then after a space the language.
  const void *newline = memchr (text, '\n', size);
  gchar *line =
      g_strndup (text, newline ? (const char *) newline - text : size);
  gchar *space = strchr (line, ' ');
  if (space != NULL)
    *space = '\0';
  const gchar *language = space != NULL ? space + 1 : line;
  gchar **desktops = g_strsplit (line, ":", -1);

  ask_show (entry, desktops);
  ask_show (entry, kCurrent);
  check (tolvane_entry_should_show (entry, NULL) ==
         tolvane_entry_should_show (entry, kCurrent));
  check (tolvane_entry_should_autostart (entry, NULL) ==
         tolvane_entry_should_autostart (entry, kCurrent));

  bool commands = !name_lookup_leaks (text, size);
  gchar **groups = g_corvel_entry_groups (entry, NULL);
  for (gchar **group = groups; *group != NULL; group++)
    {
      gchar **keys = g_corvel_entry_group_keys (entry, *group, NULL);
      for (gchar **key = keys; key != NULL && *key != NULL; key++)
        ask_key (entry, *group, *key, language);
      g_strfreev (keys);
      if (commands)
        ask_commands (entry, *group);
    }
  // A key the file may not have, in the group every lookup defaults to.
  ask_key (entry, "Desktop Entry", "Name", language);
  if (commands)
    ask_commands (entry, NULL);

  g_strfreev (groups);
  g_strfreev (desktops);
  g_free (line);
  g_corvel_entry_unref (entry);
  return 0;
}
