// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// libFuzzer target: the input, past its first byte, is the user's
// mimeapps.list, and its first byte picks a write (set the default, add,
// remove or reset) and a type. Aborts where a write breaks a promise of
// the reference:
// - a refused write leaves the file byte for byte as it was;
// - a written file is UTF-8 and parses, its lists for the type say what
//   the write did, every other key of every group keeps its value, and
//   every line that does not name the type is still there, in order, as
//   GKeyFile reads it.
#include "fuzz.h"
#include "tolvane-launcher.h"

#include <glib/gstdio.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

namespace
{
const gchar kId[] = "app.desktop";
const gchar *const kTypes[] = { "text/plain", "x-scheme-handler/http",
                                "application/x-pdf" };
const gchar *const kGroups[] = { "Default Applications", "Added Associations",
                                 "Removed Associations" };

typedef gboolean (*Write) (const gchar *, const gchar *, GError **);

gboolean
reset (const gchar *type, const gchar *, GError **error)
{
  return tolvane_mime_reset (type, error);
}

const Write kWrites[] = { tolvane_mime_set_default, tolvane_mime_add,
                          tolvane_mime_remove, reset };

// The IDs @file's @group gives @type, or none.
std::vector<std::string>
ids (GKeyFile *file, const gchar *group, const gchar *type)
{
  std::vector<std::string> out;
  g_auto (GStrv) list =
      g_key_file_get_string_list (file, group, type, NULL, NULL);
  for (gchar **id = list; id != NULL && *id != NULL; id++)
    out.push_back (*id);
  return out;
}

bool
has (const std::vector<std::string> &list, const char *id)
{
  for (const std::string &each : list)
    if (each == id)
      return true;
  return false;
}

bool
edited (const gchar *group, const gchar *key, const gchar *type)
{
  for (const gchar *each : kGroups)
    if (strcmp (group, each) == 0 && strcmp (key, type) == 0)
      return true;
  return false;
}

// Every key of @before but the edited ones has its value in @after.
void
check_others_kept (GKeyFile *before, GKeyFile *after, const gchar *type)
{
  g_auto (GStrv) groups = g_key_file_get_groups (before, NULL);
  for (gchar **group = groups; *group != NULL; group++)
    {
      g_auto (GStrv) keys = g_key_file_get_keys (before, *group, NULL, NULL);
      for (gchar **key = keys; key != NULL && *key != NULL; key++)
        {
          if (edited (*group, *key, type))
            continue;
          g_autofree gchar *was =
              g_key_file_get_value (before, *group, *key, NULL);
          g_autofree gchar *is =
              g_key_file_get_value (after, *group, *key, NULL);
          check (is != NULL && strcmp (was, is) == 0);
        }
    }
}

// The lines of @text as GKeyFile reads them: a '\r' before a '\n' is not
// part of its line. A write may end a last line that has no '\n'.
std::vector<std::string>
lines_of (const std::string &text)
{
  std::vector<std::string> out;
  for (size_t start = 0; start < text.size ();)
    {
      size_t end = text.find ('\n', start);
      bool ended = end != std::string::npos;
      if (!ended)
        end = text.size ();
      size_t size = end - start;
      if (ended && size > 0 && text[end - 1] == '\r')
        size--;
      out.push_back (text.substr (start, size));
      start = end + 1;
    }
  return out;
}

// Every line of @before that does not hold @type is a line of @after, in
// the same order.
void
check_lines_kept (const std::string &before, const std::string &after,
                  const gchar *type)
{
  std::vector<std::string> now = lines_of (after);
  size_t at = 0;
  for (const std::string &line : lines_of (before))
    {
      if (line.find (type) != std::string::npos)
        continue;
      while (at < now.size () && now[at] != line)
        at++;
      check (at < now.size ());
      at++;
    }
}

std::string
contents (const char *path)
{
  gchar *text = NULL;
  gsize length = 0;
  if (!g_file_get_contents (path, &text, &length, NULL))
    return "";
  std::string out (text, length);
  g_free (text);
  return out;
}
// The tree the writes go to, in the order it is made: removed at exit, the
// other way round.
enum
{
  ROOT,
  DATA,
  APPS,
  ENTRY,
  CONFIG,
  LIST,
  N_PLACES
};
gchar *places[N_PLACES];

void
remove_places ()
{
  for (int i = N_PLACES - 1; i >= 0; i--)
    g_remove (places[i]);
}
} // namespace

extern "C" int
LLVMFuzzerInitialize (int *, char ***)
{
  g_log_set_writer_func (silent, NULL, NULL);
  places[ROOT] = g_dir_make_tmp ("fuzz-mimeapps-XXXXXX", NULL);
  if (places[ROOT] == NULL)
    abort ();
  places[DATA] = g_build_filename (places[ROOT], "data", NULL);
  places[APPS] = g_build_filename (places[DATA], "applications", NULL);
  places[ENTRY] = g_build_filename (places[APPS], kId, NULL);
  places[CONFIG] = g_build_filename (places[ROOT], "config", NULL);
  places[LIST] = g_build_filename (places[CONFIG], "mimeapps.list", NULL);
  atexit (remove_places);
  g_mkdir_with_parents (places[APPS], 0700);
  g_mkdir_with_parents (places[CONFIG], 0700);
  if (!g_file_set_contents (places[ENTRY],
                            "[Desktop Entry]\nType=Application\nName=App\n"
                            "Exec=true\nMimeType=text/plain;\n",
                            -1, NULL))
    abort ();
  // Folders that are never made: no other list or entry is read.
  g_autofree gchar *none = g_build_filename (places[ROOT], "none", NULL);
  g_setenv ("XDG_DATA_HOME", places[DATA], TRUE);
  g_setenv ("XDG_DATA_DIRS", none, TRUE);
  g_setenv ("XDG_CONFIG_HOME", places[CONFIG], TRUE);
  g_setenv ("XDG_CONFIG_DIRS", none, TRUE);
  return 0;
}

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  if (size == 0)
    return 0;
  const gchar *type = kTypes[data[0] % G_N_ELEMENTS (kTypes)];
  guint which = (data[0] / G_N_ELEMENTS (kTypes)) % G_N_ELEMENTS (kWrites);
  std::string before (reinterpret_cast<const char *> (data) + 1, size - 1);
  if (!g_file_set_contents (places[LIST], before.data (), before.size (), NULL))
    abort ();

  GError *error = NULL;
  gboolean wrote = kWrites[which](type, kId, &error);
  std::string after = contents (places[LIST]);
  if (!wrote)
    {
      check (error != NULL && after == before);
      g_clear_error (&error);
      return 0;
    }
  check (error == NULL);
  check (g_utf8_validate (after.data (), after.size (), NULL));

  GKeyFile *old_file = g_key_file_new ();
  GKeyFile *new_file = g_key_file_new ();
  check (g_key_file_load_from_data (old_file, before.data (), before.size (),
                                    G_KEY_FILE_NONE, NULL));
  check (g_key_file_load_from_data (new_file, after.data (), after.size (),
                                    G_KEY_FILE_NONE, NULL));
  std::vector<std::string> lists[3];
  for (int i = 0; i < 3; i++)
    lists[i] = ids (new_file, kGroups[i], type);
  switch (which)
    {
    case 0: // the default: first, added, not removed
      check (!lists[0].empty () && lists[0][0] == kId);
      check (has (lists[1], kId) && !has (lists[2], kId));
      break;
    case 1: // added, not removed
      check (has (lists[1], kId) && !has (lists[2], kId));
      break;
    case 2: // removed, neither the default nor added
      check (!has (lists[0], kId) && !has (lists[1], kId));
      check (has (lists[2], kId));
      break;
    default: // none of the three
      for (const gchar *group : kGroups)
        check (!g_key_file_has_key (new_file, group, type, NULL));
    }
  check_others_kept (old_file, new_file, type);
  check_lines_kept (before, after, type);
  g_key_file_unref (new_file);
  g_key_file_unref (old_file);
  return 0;
}
