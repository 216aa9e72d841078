// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "contenders.h"

#include "tolvane-glib.h"

#include "app-groups.h"

#include <gio/gdesktopappinfo.h>

#include <cstdio>
#include <cstring>

namespace
{
// Gives three readers of desktop entries one shape, a load, an ask and a release function over an
// untyped pointer, so that the same work can be measured on each. The functions are reached
// through the contenders table: visit runs one row's load, ask and release in that order on a
// file, and scan repeats this over a list. Each ask and release casts the pointer back to the type
// its own row's load made, so functions of different rows must not be mixed. A refused file is a
// NULL entry, which visit keeps from the other two.
const char *const DE = G_KEY_FILE_DESKTOP_GROUP;

void *
library_load (const File &f, Source source)
{
  return source == Source::buffer
             ? g_corvel_entry_new_from_bytes (f.text.data (), f.text.size ())
             : g_corvel_entry_new_from_filename (f.path.c_str ());
}

// Strings and lists that the getters return are freed at once, so each question bears the cost of
// its allocation; plain values go through keep instead. A question added here needs its
// counterpart in raw_ask, and in gio_ask where GIO has one, or the comparison becomes uneven.
void
library_ask (void *entry)
{
  GCorvelEntry *e = (GCorvelEntry *) entry;
  gsize n;
  g_free (g_corvel_entry_get_app_type (e));
  g_free (g_corvel_entry_get_locale_string (e, DE, "Name"));
  g_free (g_corvel_entry_get_icon (e));
  g_free (g_corvel_entry_get_exec (e));
  g_free (g_corvel_entry_get_try_exec (e));
  keep (g_corvel_entry_get_no_display (e));
  keep (g_corvel_entry_get_hidden (e));
  g_strfreev (g_corvel_entry_get_only_show_in (e, &n));
  g_strfreev (g_corvel_entry_get_not_show_in (e, &n));
  g_strfreev (g_corvel_entry_get_categories (e, &n));
  g_strfreev (g_corvel_entry_get_mime_type (e, &n));
  keep (g_corvel_entry_get_terminal (e));
  keep (g_corvel_entry_get_startup_notify (e));
  g_free (g_corvel_entry_get_application_id (e));
}

void
library_release (void *entry)
{
  g_corvel_entry_unref ((GCorvelEntry *) entry);
}

void *
raw_load (const File &f, Source source)
{
  GKeyFile *kf = g_key_file_new ();
  bool loaded =
      source == Source::buffer
          ? g_key_file_load_from_data (kf, f.text.data (), f.text.size (),
                                       G_KEY_FILE_NONE, NULL)
          : g_key_file_load_from_file (kf, f.path.c_str (), G_KEY_FILE_NONE,
                                       NULL);
  // Clearing drops the only reference and sets kf to NULL, so a failed load is returned as a
  // refusal and not as an empty key file.
  if (!loaded)
    g_clear_pointer (&kf, g_key_file_unref);
  return kf;
}

// The library's questions, each as the GKeyFile call it makes.
void
raw_ask (void *entry)
{
  GKeyFile *kf = (GKeyFile *) entry;
  gsize n;
  g_free (g_key_file_get_string (kf, DE, G_KEY_FILE_DESKTOP_KEY_TYPE, NULL));
  g_free (g_key_file_get_locale_string (kf, DE, G_KEY_FILE_DESKTOP_KEY_NAME,
                                        NULL, NULL));
  g_free (g_key_file_get_string (kf, DE, G_KEY_FILE_DESKTOP_KEY_ICON, NULL));
  g_free (g_key_file_get_string (kf, DE, G_KEY_FILE_DESKTOP_KEY_EXEC, NULL));
  g_free (
      g_key_file_get_string (kf, DE, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, NULL));
  keep (
      g_key_file_get_boolean (kf, DE, G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY, NULL));
  keep (g_key_file_get_boolean (kf, DE, G_KEY_FILE_DESKTOP_KEY_HIDDEN, NULL));
  for (const char *key :
       { G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN,
         G_KEY_FILE_DESKTOP_KEY_NOT_SHOW_IN, G_KEY_FILE_DESKTOP_KEY_CATEGORIES,
         G_KEY_FILE_DESKTOP_KEY_MIME_TYPE })
    g_strfreev (g_key_file_get_string_list (kf, DE, key, &n, NULL));
  keep (g_key_file_get_boolean (kf, DE, G_KEY_FILE_DESKTOP_KEY_TERMINAL, NULL));
  keep (g_key_file_get_boolean (kf, DE, G_KEY_FILE_DESKTOP_KEY_STARTUP_NOTIFY,
                                NULL));
  // The application id comes from the first group present, even if that group lacks a key, because
  // the break ends the search there. Both keys are read before either is tested. With
  // OrganizationName=org.example and ApplicationName=App, the joined string is org.example.App,
  // built only to be freed.
  for (const char *group : tolvane_app_groups)
    if (g_key_file_has_group (kf, group))
      {
        g_autofree gchar *name =
            g_key_file_get_string (kf, group, "ApplicationName", NULL);
        g_autofree gchar *org =
            g_key_file_get_string (kf, group, "OrganizationName", NULL);
        if (name && org)
          g_free (g_strconcat (org, ".", name, NULL));
        break;
      }
}

void
raw_release (void *entry)
{
  g_key_file_unref ((GKeyFile *) entry);
}

void *
gio_load (const File &f, Source source)
{
  if (source == Source::path)
    return g_desktop_app_info_new_from_filename (f.path.c_str ());
  // GIO has no constructor that takes text, so the buffer is parsed by raw_load first. The autoptr
  // drops this function's reference on return, and a failed parse stops before GIO is called.
  g_autoptr (GKeyFile) kf = (GKeyFile *) raw_load (f, Source::buffer);
  return kf == NULL ? NULL : g_desktop_app_info_new_from_keyfile (kf);
}

// The same questions through GIO's own accessors, where it has them.
void
gio_ask (void *entry)
{
  GDesktopAppInfo *info = (GDesktopAppInfo *) entry;
  GAppInfo *app = G_APP_INFO (info);
  g_free (g_desktop_app_info_get_string (info, G_KEY_FILE_DESKTOP_KEY_TYPE));
  // The name and the command line stay owned by the app info and must not be freed, unlike the
  // copies from g_desktop_app_info_get_string.
  keep (g_app_info_get_name (app));
  g_free (g_desktop_app_info_get_string (info, G_KEY_FILE_DESKTOP_KEY_ICON));
  keep (g_app_info_get_commandline (app));
  g_free (
      g_desktop_app_info_get_string (info, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC));
  keep (g_desktop_app_info_get_nodisplay (info));
  keep (g_desktop_app_info_get_is_hidden (info));
  for (const char *key : { G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN,
                           G_KEY_FILE_DESKTOP_KEY_NOT_SHOW_IN })
    g_strfreev (g_desktop_app_info_get_string_list (info, key, NULL));
  // GIO returns the Categories value as one unsplit string, while the other two contenders build a
  // list from it.
  keep (g_desktop_app_info_get_categories (info));
  keep (g_app_info_get_supported_types (app));
  keep (g_desktop_app_info_get_boolean (info, G_KEY_FILE_DESKTOP_KEY_TERMINAL));
  keep (g_desktop_app_info_get_boolean (info,
                                        G_KEY_FILE_DESKTOP_KEY_STARTUP_NOTIFY));
}

void
gio_release (void *entry)
{
  g_object_unref (entry);
}
} // namespace

// Lookups go by the who and name columns, so the order of rows matters only to loops over the
// table and to the list of names in contender_named's message. A new row also narrows the corpus,
// since accepted_by_all asks every row.
const Contender contenders[3] = {
  { Who::library, "library", "library", library_load, library_ask,
    library_release },
  { Who::raw, "raw", "raw GKeyFile", raw_load, raw_ask, raw_release },
  { Who::gio, "gio", "GDesktopAppInfo", gio_load, gio_ask, gio_release },
};

// The reference points into the static table and stays valid for the whole run. A value of Who
// without a row aborts at the assertion.
const Contender &
contender (Who who)
{
  for (const Contender &c : contenders)
    if (c.who == who)
      return c;
  g_assert_not_reached ();
}

// Names must match exactly, case included. The pointer returned belongs to the table and must not
// be freed.
const Contender *
contender_named (const char *name)
{
  for (const Contender &c : contenders)
    if (strcmp (c.name, name) == 0)
      return &c;
  fprintf (stderr, "unknown contender '%s'; the contenders are", name);
  // Comparing addresses finds the first row, which gets no comma, so the message ends in "are
  // library, raw, gio".
  for (const Contender &c : contenders)
    fprintf (stderr, "%s %s", &c == contenders ? "" : ",", c.name);
  fprintf (stderr, "\n");
  return NULL;
}

bool
visit (const Contender &c, const File &f, Source source)
{
  void *entry = c.load (f, source);
  if (entry == NULL)
    return false;
  c.ask (entry);
  c.release (entry);
  return true;
}

// The result of visit is dropped, so a refused file would pass as a cheap one. load_corpus
// prevents this by keeping only files that every contender accepts from both sources.
void
scan (const Contender &c, const std::vector<File> &files, Source source)
{
  for (const File &f : files)
    visit (c, f, source);
}
