// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "common.h"

#include "app-groups.h"

#include "../tests/corpus.h"

#include <gio/gdesktopappinfo.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <cstring>

namespace
{
const char *const DE = G_KEY_FILE_DESKTOP_GROUP;
const char *const APP = tolvane_app_groups[0];

void *
library_load (const File &f, Source source)
{
  return source == Source::buffer
             ? g_corvel_entry_new_from_bytes (f.text.data (), f.text.size ())
             : g_corvel_entry_new_from_filename (f.path.c_str ());
}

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
  if (!loaded)
    g_clear_pointer (&kf, g_key_file_unref);
  return kf;
}

const char *
app_group (GKeyFile *kf)
{
  for (const char *group : tolvane_app_groups)
    if (g_key_file_has_group (kf, group))
      return group;
  return NULL;
}

// The library's questions, each as the GKeyFile calls it makes.
void
raw_ask (void *entry)
{
  GKeyFile *kf = (GKeyFile *) entry;
  gsize n;
  g_free (g_key_file_get_string (kf, DE, G_KEY_FILE_DESKTOP_KEY_TYPE, NULL));
  g_free (g_key_file_get_locale_string (kf, DE, G_KEY_FILE_DESKTOP_KEY_NAME,
                                        NULL, NULL));
  for (const char *key :
       { G_KEY_FILE_DESKTOP_KEY_ICON, G_KEY_FILE_DESKTOP_KEY_EXEC,
         G_KEY_FILE_DESKTOP_KEY_TRY_EXEC })
    g_free (g_key_file_get_string (kf, DE, key, NULL));
  for (const char *key :
       { G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY, G_KEY_FILE_DESKTOP_KEY_HIDDEN })
    keep (g_key_file_get_boolean (kf, DE, key, NULL));
  for (const char *key :
       { G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN,
         G_KEY_FILE_DESKTOP_KEY_NOT_SHOW_IN, G_KEY_FILE_DESKTOP_KEY_CATEGORIES,
         G_KEY_FILE_DESKTOP_KEY_MIME_TYPE })
    g_strfreev (g_key_file_get_string_list (kf, DE, key, &n, NULL));
  for (const char *key : { G_KEY_FILE_DESKTOP_KEY_TERMINAL,
                           G_KEY_FILE_DESKTOP_KEY_STARTUP_NOTIFY })
    keep (g_key_file_get_boolean (kf, DE, key, NULL));
  // The library reads each key of the id through the application group,
  // and looks for that group again while it has found none.
  const char *group = app_group (kf);
  g_autofree gchar *name =
      group ? g_key_file_get_string (kf, group, "ApplicationName", NULL) : NULL;
  if (group == NULL)
    group = app_group (kf);
  g_autofree gchar *org =
      group ? g_key_file_get_string (kf, group, "OrganizationName", NULL)
            : NULL;
  g_free (name && org ? g_strconcat (org, ".", name, NULL) : NULL);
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
  g_autoptr (GKeyFile) kf = (GKeyFile *) raw_load (f, Source::buffer);
  return kf == NULL ? NULL : g_desktop_app_info_new_from_keyfile (kf);
}

// The same questions through GIO's own accessors, where it has them.
void
gio_ask (void *entry)
{
  GDesktopAppInfo *info = (GDesktopAppInfo *) entry;
  GAppInfo *app = G_APP_INFO (info);
  for (const char *key :
       { G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_KEY_ICON,
         G_KEY_FILE_DESKTOP_KEY_TRY_EXEC })
    g_free (g_desktop_app_info_get_string (info, key));
  keep (g_app_info_get_name (app));
  keep (g_app_info_get_commandline (app));
  keep (g_desktop_app_info_get_nodisplay (info));
  keep (g_desktop_app_info_get_is_hidden (info));
  for (const char *key : { G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN,
                           G_KEY_FILE_DESKTOP_KEY_NOT_SHOW_IN })
    g_strfreev (g_desktop_app_info_get_string_list (info, key, NULL));
  keep (g_desktop_app_info_get_categories (info));
  keep (g_app_info_get_supported_types (app));
  for (const char *key : { G_KEY_FILE_DESKTOP_KEY_TERMINAL,
                           G_KEY_FILE_DESKTOP_KEY_STARTUP_NOTIFY })
    keep (g_desktop_app_info_get_boolean (info, key));
}

void
gio_release (void *entry)
{
  g_object_unref (entry);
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

// GDesktopAppInfo refuses entries whose TryExec or Exec program is not on
// PATH: give it a private PATH where every such program exists.
std::string
make_stub_path (const std::vector<std::string> &paths)
{
  g_autofree gchar *dir = g_dir_make_tmp ("tolvane-bench-path-XXXXXX", NULL);
  if (dir == NULL)
    return "";
  for (const std::string &path : paths)
    {
      g_autoptr (GKeyFile) kf = g_key_file_new ();
      if (!g_key_file_load_from_file (kf, path.c_str (), G_KEY_FILE_NONE, NULL))
        continue;
      g_autofree gchar *try_exec =
          g_key_file_get_string (kf, DE, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, NULL);
      g_autofree gchar *exec =
          g_key_file_get_string (kf, DE, G_KEY_FILE_DESKTOP_KEY_EXEC, NULL);
      g_auto (GStrv) argv = NULL;
      if (exec != NULL)
        g_shell_parse_argv (exec, NULL, &argv, NULL);
      for (const char *p :
           { (const char *) try_exec, argv ? (const char *) argv[0] : NULL })
        if (p != NULL && strchr (p, '/') == NULL)
          {
            g_autofree gchar *stub = g_build_filename (dir, p, NULL);
            g_file_set_contents (stub, "#!/bin/sh\n", -1, NULL);
            g_chmod (stub, 0755);
          }
    }
  g_setenv ("PATH", dir, TRUE);
  return dir;
}
} // namespace

const Contender contenders[3] = {
  { "library", library_load, library_ask, library_release },
  { "raw", raw_load, raw_ask, raw_release },
  { "gio", gio_load, gio_ask, gio_release },
};

const Contender *
contender_named (const char *name)
{
  for (const Contender &c : contenders)
    if (strcmp (c.name, name) == 0)
      return &c;
  fprintf (stderr,
           "unknown contender '%s'; the contenders are library, raw, "
           "gio\n",
           name);
  return NULL;
}

void
scan (const Contender &c, const std::vector<File> &files, Source source)
{
  for (const File &f : files)
    visit (c, f, source);
}

Corpus::Corpus ()
{
  // Translated lookups are a large share of the real cost.
  g_setenv ("LANG", "de_DE.UTF-8", TRUE);
  for (const char *name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES" })
    g_unsetenv (name);

  CorpusSource source = corpus_source ();
  std::vector<std::string> paths = corpus_files (source);
  stub_dir = make_stub_path (paths);
  for (const std::string &path : paths)
    {
      File f{ path, "" };
      g_autofree gchar *text = NULL;
      gsize size = 0;
      if (g_file_get_contents (path.c_str (), &text, &size, NULL))
        f.text.assign (text, size);
      bool accepted = true;
      for (const Contender &c : contenders)
        for (Source s : { Source::path, Source::buffer })
          accepted = accepted && visit (c, f, s);
      if (accepted)
        files.push_back (std::move (f));
    }

  std::string roots;
  for (const std::string &root : source.roots)
    roots += (roots.empty () ? "" : ", ") + root;
  fprintf (stderr,
           "corpus: %zu of %zu files accepted by every contender, from %s "
           "(%s)\n",
           files.size (), paths.size (), source.origin.c_str (),
           roots.c_str ());
}

Corpus::~Corpus ()
{
  g_autoptr (GDir) dir =
      stub_dir.empty () ? NULL : g_dir_open (stub_dir.c_str (), 0, NULL);
  while (const char *name = dir ? g_dir_read_name (dir) : NULL)
    {
      g_autofree gchar *stub = g_build_filename (stub_dir.c_str (), name, NULL);
      g_remove (stub);
    }
  if (!stub_dir.empty ())
    g_rmdir (stub_dir.c_str ());
}

bool
enough_files (const Corpus &corpus, size_t needed, const char *work)
{
  if (corpus.files.size () >= needed)
    return true;
  fprintf (stderr,
           "%s skipped: %zu accepted files, they need at least %zu; point "
           "TOLVANE_CORPUS or meson's -Dcorpus at a folder of desktop "
           "entries\n",
           work, corpus.files.size (), needed);
  return false;
}

const Query queries[6] = {
  { "text", true,
    [] (GCorvelEntry *e) { g_free (g_corvel_entry_get_exec (e)); },
    [] (GKeyFile *k) {
      g_free (g_key_file_get_string (k, DE, G_KEY_FILE_DESKTOP_KEY_EXEC, NULL));
    } },
  { "list", true,
    [] (GCorvelEntry *e) {
      g_strfreev (g_corvel_entry_get_categories (e, NULL));
    },
    [] (GKeyFile *k) {
      g_strfreev (g_key_file_get_string_list (
          k, DE, G_KEY_FILE_DESKTOP_KEY_CATEGORIES, NULL, NULL));
    } },
  { "bool", true,
    [] (GCorvelEntry *e) { keep (g_corvel_entry_get_terminal (e)); },
    [] (GKeyFile *k) {
      keep (g_key_file_get_boolean (k, DE, G_KEY_FILE_DESKTOP_KEY_TERMINAL,
                                    NULL));
    } },
  { "translated", true,
    [] (GCorvelEntry *e) {
      g_free (g_corvel_entry_get_locale_string (e, DE, "Name"));
    },
    [] (GKeyFile *k) {
      g_free (g_key_file_get_locale_string (k, DE, G_KEY_FILE_DESKTOP_KEY_NAME,
                                            NULL, NULL));
    } },
  { "app-cached", true,
    [] (GCorvelEntry *e) { g_free (g_corvel_entry_get_sandboxing (e)); },
    [] (GKeyFile *k) {
      g_free (g_key_file_get_string (k, APP, "Sandboxing", NULL));
    } },
  // Without an application group the library looks for one on every
  // query, as it promises, and reads nothing.
  { "app-absent", false,
    [] (GCorvelEntry *e) { g_free (g_corvel_entry_get_sandboxing (e)); },
    [] (GKeyFile *k) {
      const char *group = app_group (k);
      g_free (group ? g_key_file_get_string (k, group, "Sandboxing", NULL)
                    : NULL);
    } },
};

QueryFile::QueryFile (const std::vector<File> &files, bool with_app)
    : key_file_ (g_key_file_new ())
{
  std::vector<const File *> by_size;
  for (const File &f : files)
    by_size.push_back (&f);
  std::stable_sort (by_size.begin (), by_size.end (),
                    [] (const File *a, const File *b) {
                      return a->text.size () < b->text.size ();
                    });
  std::string text = by_size[by_size.size () / 2]->text;
  if (with_app)
    text += std::string ("\n[") + APP +
            "]\nOrganizationName=org.example\n"
            "ApplicationName=App\nSandboxing=strict\n";
  g_key_file_load_from_data (key_file_, text.data (), text.size (),
                             G_KEY_FILE_NONE, NULL);
  entry_ = g_corvel_entry_new_from_keyfile (key_file_);
}

QueryFile::~QueryFile ()
{
  g_corvel_entry_unref (entry_);
  g_key_file_unref (key_file_);
}
