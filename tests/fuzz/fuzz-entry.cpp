// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// libFuzzer target: parses the input as a desktop entry and, when it loads,
// asks every question the library answers, with group and key names taken
// from the file itself and from the input's first line. Every result is
// freed, so leaks show up under LeakSanitizer.
#include "fuzz.h"
#include "accessors.h"
#include "tolvane-glib.h"

#include <stdint.h>
#include <string.h>

namespace
{
void
drop (gchar *s)
{
  g_free (s);
}

void
drop (gchar **v)
{
  g_strfreev (v);
}

// GLib 2.74 leaks a GError inside g_key_file_get_locale_string when it
// falls back to an untranslated value with an invalid escape sequence
// (g_key_file_get_string returns such a value and sets an error too). The
// leak is GLib's, so the target does not ask for those values; this key
// file, parsed alongside, tells which they are.
GKeyFile *probe;

bool
locale_lookup_leaks (const char *group, const char *key)
{
  GError *error = NULL;
  g_free (g_key_file_get_string (probe, group, key, &error));
  bool invalid =
      g_error_matches (error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_INVALID_VALUE);
  g_clear_error (&error);
  return invalid;
}

void
ask_group (GCorvelEntry *e, const char *group, const char *key)
{
  gsize n;
  drop (g_corvel_entry_value (e, group, key));
  drop (g_corvel_entry_strv_value (e, group, key, &n));
  (void) g_corvel_entry_bool_value (e, group, key);
  if (!locale_lookup_leaks (group, key))
    drop (g_corvel_entry_get_locale_string (e, group, key));
  (void) g_corvel_entry_contains (e, group, key);
  (void) g_corvel_entry_contains_group (e, group);
  drop (g_corvel_entry_group_keys (e, group, &n));
  drop (g_corvel_entry_app_str_value (e, key));
  drop (g_corvel_entry_app_strv_value (e, key, &n));
  (void) g_corvel_entry_app_bool_value (e, key);
}

void
ask_everything (GCorvelEntry *e)
{
  gsize n;
  for (const TolvaneAccessor &a : tolvane_accessors)
    switch (a.kind)
      {
      case TOLVANE_KIND_TEXT:
        drop (a.text (e));
        break;
      case TOLVANE_KIND_LIST:
        drop (a.list (e, &n));
        break;
      case TOLVANE_KIND_BOOL:
        (void) a.boolean (e);
        break;
      }
  drop (g_corvel_entry_get_application_id (e));
  drop (g_corvel_entry_get_start_group (e));
}
} // namespace

extern "C" int
LLVMFuzzerInitialize (int *, char ***)
{
  g_log_set_writer_func (silent, NULL, NULL);
  // Keep one language's translations so translated lookups have work to do.
  g_setenv ("LANGUAGE", "de", TRUE);
  return 0;
}

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  const char *text = reinterpret_cast<const char *> (data);
  GCorvelEntry *entry = g_corvel_entry_new_from_bytes (text, size);
  if (entry == NULL)
    return 0;

  probe = g_key_file_new ();
  g_key_file_load_from_data (probe, text, size, G_KEY_FILE_NONE, NULL);
  GCorvelEntry *again = g_corvel_entry_ref (entry);
  ask_everything (again);

  // Names from the input's first line: "group=key", possibly invalid UTF-8.
  const void *newline = memchr (text, '\n', size);
  gchar *line =
      g_strndup (text, newline ? (const char *) newline - text : size);
  gchar *eq = strchr (line, '=');
  if (eq != NULL)
    *eq = '\0';
  ask_group (entry, line, eq ? eq + 1 : line);
  g_free (line);

  gchar **groups = g_corvel_entry_groups (entry, NULL);
  for (gchar **g = groups; *g != NULL; g++)
    {
      gchar **keys = g_corvel_entry_group_keys (entry, *g, NULL);
      for (gchar **k = keys; k != NULL && *k != NULL; k++)
        ask_group (entry, *g, *k);
      g_strfreev (keys);
    }
  g_strfreev (groups);

  g_corvel_entry_unref (again);
  g_corvel_entry_unref (entry);
  g_key_file_unref (probe);
  return 0;
}
