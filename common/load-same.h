// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Every answer of both libraries about one entry, as text, and the
// comparison of the launcher library's load with a plain GKeyFile load of
// the same bytes, which must answer every question alike. The
// differential test and its fuzz target share it.
#pragma once

#include "accessors.h"
#include "load-keys.h"
#include "tolvane-launcher.h"

#include <string.h>

#include <initializer_list>
#include <string>

namespace load_same
{
// Keys asked of every group whether the file has them or not: the
// translations a filtered load might lose, in cases GKeyFile matches
// without regard to case, and keys GKeyFile treats apart.
inline const char *const kProbeKeys[] = {
  "Name",           "Name[de]", "Name[DE]",   "Name[de_DE]", "Name[fr]",
  "Name[sr@latin]", "Name[sr]", "Name[C]",    "Keywords",    "Keywords[de]",
  "Comment[fr]",    "Encoding", "GenericName"
};
// The languages the launcher's lookups are asked in; NULL is the
// process's.
inline const char *const kLanguages[] = { NULL, "de_DE",    "de",
                                          "fr", "sr@latin", "C" };

inline std::string
text (gchar *value)
{
  std::string out = value != NULL ? "'" + std::string (value) + "'" : "NULL";
  g_free (value);
  return out;
}

inline std::string
list (gchar **items, gsize length)
{
  if (items == NULL)
    return "NULL/" + std::to_string (length);
  std::string out = "[";
  for (gchar **item = items; *item != NULL; item++)
    out += std::string (item == items ? "'" : ", '") + *item + "'";
  g_strfreev (items);
  return out + "]/" + std::to_string (length);
}

inline std::string
error_of (const GError *error)
{
  if (error == NULL)
    return "no error";
  return std::string (g_quark_to_string (error->domain)) + " " +
         std::to_string (error->code) + " " + error->message;
}

inline std::string
flag (bool value)
{
  return value ? "true" : "false";
}

// Whether @key of @group reads, or is absent, in @judge.
inline bool
readable (GKeyFile *judge, const char *group, const char *key)
{
  GError *error = NULL;
  g_free (g_key_file_get_string (judge, group, key, &error));
  bool readable =
      error == NULL ||
      g_error_matches (error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_KEY_NOT_FOUND);
  g_clear_error (&error);
  return readable;
}

// Whether the core's translated lookup of @key may be asked: GLib 2.74
// leaks a GError in g_key_file_get_locale_string when a value it tries
// (a translation into a process's language, or the untranslated one) does
// not read, an invalid escape, say, where the plain text may even come
// back. @judge, the plain load, decides for both loads, so that the
// question is left out of both or asked of both.
inline bool
core_lookup_is_safe (GKeyFile *judge, const char *group, const char *key)
{
  if (!readable (judge, group, key))
    return false;
  for (const gchar *const *language = g_get_language_names ();
       *language != NULL; language++)
    {
      gchar *translated = g_strdup_printf ("%s[%s]", key, *language);
      bool safe = readable (judge, group, translated);
      g_free (translated);
      if (!safe)
        return false;
    }
  return true;
}

inline void
ask_key (std::string &out, GCorvelEntry *entry, GKeyFile *judge,
         const char *group, const char *key)
{
  std::string at = std::string ("[") + group + "] " + key + ": ";
  gsize length = 99;
  out += at + "contains " + flag (g_corvel_entry_contains (entry, group, key)) +
         "\n";
  out += at + "value " + text (g_corvel_entry_value (entry, group, key)) + "\n";
  gchar **items = g_corvel_entry_strv_value (entry, group, key, &length);
  out += at + "list " + list (items, length) + "\n";
  out += at + "bool " + flag (g_corvel_entry_bool_value (entry, group, key)) +
         "\n";
  if (core_lookup_is_safe (judge, group, key))
    out += at + "core locale " +
           text (g_corvel_entry_get_locale_string (entry, group, key)) + "\n";
  for (const char *language : kLanguages)
    {
      std::string in = language != NULL ? language : "(process)";
      out += at + "locale " + in + " " +
             text (tolvane_entry_locale_string (entry, group, key, language)) +
             "\n";
      length = 99;
      items = tolvane_entry_locale_string_list (entry, group, key, language,
                                                &length);
      out += at + "locale list " + in + " " + list (items, length) + "\n";
    }
}

inline void
ask_commands (std::string &out, GCorvelEntry *entry, const char *group)
{
  static const char *const targets[] = { "file:///tmp/a%20b", "/tmp/c'd",
                                         NULL };
  for (TolvaneExecFlags flags : { TOLVANE_EXEC_NONE, TOLVANE_EXEC_STRICT })
    for (const char *const *uris : { (const char *const *) NULL, targets })
      {
        GError *error = NULL;
        gchar ***commands = tolvane_entry_exec_argv (
            entry, group, uris, "/apps/x.desktop", flags, &error);
        out += std::string ("exec [") + (group ? group : "(default)") + "] " +
               std::to_string (flags) + (uris ? " uris: " : ": ");
        for (gchar ***command = commands; command && *command; command++)
          {
            gchar *joined = g_strjoinv ("|", *command);
            out += std::string ("{") + joined + "}";
            g_free (joined);
          }
        out += error_of (error) + "\n";
        g_clear_error (&error);
        tolvane_exec_argv_free (commands);
      }
}

// Every question of both libraries about @entry, one answer a line;
// @judge is the plain load of the same bytes.
inline std::string
every_answer (GCorvelEntry *entry, GKeyFile *judge)
{
  std::string out;
  for (const TolvaneAccessor &a : tolvane_accessors)
    {
      gsize length = 99;
      out += std::string (a.function) + " ";
      if (a.kind == TOLVANE_KIND_TEXT)
        out += text (a.text (entry));
      else if (a.kind == TOLVANE_KIND_LIST)
        {
          gchar **items = a.list (entry, &length);
          out += list (items, length);
        }
      else
        out += flag (a.boolean (entry));
      out += "\n";
    }
  out += "application id " + text (g_corvel_entry_get_application_id (entry)) +
         "\nstart group " + text (g_corvel_entry_get_start_group (entry)) +
         "\n";
  for (const char *key : { "Name", "Sandboxing", "Permissions" })
    {
      gsize length = 99;
      out += std::string ("app ") + key + " " +
             text (g_corvel_entry_app_str_value (entry, key)) + " " +
             flag (g_corvel_entry_app_bool_value (entry, key)) + " ";
      gchar **items = g_corvel_entry_app_strv_value (entry, key, &length);
      out += list (items, length) + "\n";
    }

  static const char *const current[] = { "GNOME", NULL };
  static const char *const two[] = { "KDE", "GNOME", NULL };
  static const char *const none[] = { NULL };
  for (const char *const *desktops :
       { (const char *const *) NULL, current, two, none })
    out += "show " + flag (tolvane_entry_should_show (entry, desktops)) +
           " autostart " +
           flag (tolvane_entry_should_autostart (entry, desktops)) +
           " show in " + flag (tolvane_entry_get_show_in (entry, desktops)) +
           "\n";
  out += "try exec " + flag (tolvane_entry_try_exec (entry)) + "\n";

  gsize count = 99;
  gchar **groups = g_corvel_entry_groups (entry, &count);
  out += "groups " + list (g_strdupv (groups), count) + "\n";
  for (const char *missing : { "Desktop Entry", "X-Missing", "desktop entry" })
    out += std::string ("has group ") + missing + " " +
           flag (g_corvel_entry_contains_group (entry, missing)) + "\n";
  for (gchar **group = groups; group != NULL && *group != NULL; group++)
    {
      out += std::string ("has group ") + *group + " " +
             flag (g_corvel_entry_contains_group (entry, *group)) + "\n";
      gsize length = 99;
      gchar **keys = g_corvel_entry_group_keys (entry, *group, &length);
      out += std::string ("keys [") + *group + "] " +
             list (g_strdupv (keys), length) + "\n";
      for (gchar **key = keys; key != NULL && *key != NULL; key++)
        ask_key (out, entry, judge, *group, *key);
      g_strfreev (keys);
      for (const char *key : kProbeKeys)
        ask_key (out, entry, judge, *group, key);
      ask_commands (out, entry, *group);
    }
  g_strfreev (groups);
  ask_commands (out, entry, NULL);
  return out;
}

// Where @a and @b first differ, a line of each, or "" when they do not.
inline std::string
first_difference (const std::string &a, const std::string &b)
{
  if (a == b)
    return "";
  size_t at = 0;
  while (at < a.size () && at < b.size () && a[at] == b[at])
    at++;
  size_t start = a.rfind ('\n', at == 0 ? 0 : at - 1);
  start = start == std::string::npos ? 0 : start + 1;
  auto line = [start] (const std::string &s) {
    size_t end = s.find ('\n', start);
    return s.substr (start, end == std::string::npos ? end : end - start);
  };
  return "plain GKeyFile: " + line (a) + "\nlauncher load:  " + line (b);
}

// A plain GKeyFile load of @data, and what it gives the launcher
// library's questions: the entry made from it, or the error the
// launcher's load must give, its documented refusals included.
struct Plain
{
  GKeyFile *key_file = g_key_file_new ();
  GCorvelEntry *entry = NULL;
  std::string refusal;
  Plain (const char *data, size_t length, GKeyFileFlags flags)
  {
    GError *error = NULL;
    if (length > TOLVANE_ENTRY_MAX_SIZE)
      refusal = "refused: too large";
    else if (!g_key_file_load_from_data (key_file, data, length, flags, &error))
      refusal = "error " + error_of (error);
    else if (!g_key_file_has_group (key_file, G_KEY_FILE_DESKTOP_GROUP))
      refusal = "refused: no desktop group";
    else
      entry = g_corvel_entry_new_from_keyfile (key_file);
    g_clear_error (&error);
  }
  ~Plain ()
  {
    if (entry != NULL)
      g_corvel_entry_unref (entry);
    g_key_file_unref (key_file);
  }
  Plain (const Plain &) = delete;
  Plain &operator= (const Plain &) = delete;
  std::string answers () const
  {
    return entry != NULL ? every_answer (entry, key_file) : refusal;
  }
};

// The same through the launcher library: @entry, or the load's @error,
// which it then frees.
inline std::string
launcher_answers (GCorvelEntry *entry, GError *error, const Plain &plain)
{
  std::string out;
  if (entry != NULL)
    out = every_answer (entry, plain.key_file);
  else if (g_error_matches (error, G_FILE_ERROR, G_FILE_ERROR_FAILED) &&
           strstr (error->message, "the most a desktop entry may hold"))
    out = "refused: too large";
  else if (g_error_matches (error, G_KEY_FILE_ERROR,
                            G_KEY_FILE_ERROR_GROUP_NOT_FOUND) &&
           strcmp (error->message, "No \"Desktop Entry\" group") == 0)
    out = "refused: no desktop group";
  else
    out = "error " + error_of (error);
  g_clear_error (&error);
  if (entry != NULL)
    g_corvel_entry_unref (entry);
  return out;
}

// Loads @data with @flags through tolvane_entry_load_data() and plainly;
// "" when every answer is the same, else the first difference.
inline std::string
data_difference (const char *data, size_t length, GKeyFileFlags flags)
{
  Plain plain (data, length, flags);
  GError *error = NULL;
  GCorvelEntry *entry = tolvane_entry_load_data (data, length, flags, &error);
  return first_difference (plain.answers (),
                           launcher_answers (entry, error, plain));
}

// The same through tolvane_entry_load() of @path, which holds @data.
inline std::string
file_difference (const char *path, const char *data, size_t length,
                 GKeyFileFlags flags)
{
  Plain plain (data, length, flags);
  GError *error = NULL;
  GCorvelEntry *entry = tolvane_entry_load (path, flags, &error);
  return first_difference (plain.answers (),
                           launcher_answers (entry, error, plain));
}

// What a reader of @keys alone can ask of @entry, which this takes, one
// answer a line; "does not load" for NULL.
inline std::string
keys_answers (GCorvelEntry *entry, const gchar *const *keys)
{
  if (entry == NULL)
    return "does not load";
  std::string out;
  for (const gchar *const *key = keys; *key != NULL; key++)
    {
      gsize length = 0;
      out += std::string (*key) + " contains " +
             flag (g_corvel_entry_contains (entry, "Desktop Entry", *key)) +
             " value " +
             text (g_corvel_entry_value (entry, "Desktop Entry", *key)) +
             " list " +
             list (g_corvel_entry_strv_value (entry, "Desktop Entry", *key,
                                              &length),
                   length) +
             " bool " +
             flag (g_corvel_entry_bool_value (entry, "Desktop Entry", *key)) +
             "\n";
    }
  out += "parents " + flag (g_corvel_entry_get_support_mime_parents (entry)) +
         " try exec " + flag (tolvane_entry_try_exec (entry)) + "\n";
  gsize count = 0;
  gchar **groups = g_corvel_entry_groups (entry, &count);
  out += "groups " + list (g_strdupv (groups), count) + "\n";
  g_strfreev (groups);
  g_corvel_entry_unref (entry);
  return out;
}

// The flags a load is compared under: comments and translations each kept
// or not.
inline const GKeyFileFlags kFlags[] = {
  G_KEY_FILE_NONE,
  G_KEY_FILE_KEEP_TRANSLATIONS,
  G_KEY_FILE_KEEP_COMMENTS,
  (GKeyFileFlags) (G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS),
};
} // namespace load_same
