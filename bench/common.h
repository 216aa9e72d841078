// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// What both benchmark programs run: the corpus files that every contender
// accepts, the contenders (the library, raw GKeyFile that it sits on, and
// GIO's GDesktopAppInfo), and one query of each family, by the library and
// as the GKeyFile calls that the library makes for it.
#pragma once

#include "tolvane-glib.h"
#include "tolvane-launcher.h"

#include "app-groups.h"

#include "corpus.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <gio/gdesktopappinfo.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using benchmark::DoNotOptimize;

inline const char *const DE = G_KEY_FILE_DESKTOP_GROUP;
inline const char *const APP = tolvane_app_groups[0];

struct File
{
  std::string path, text;
};

struct Contender
{
  const char *name;
  // The entry read from @f's path, or from its text when @buffer; NULL
  // when refused.
  void *(*load) (const File &f, bool buffer);
  // A launcher's questions: type, name, icon, command, visibility,
  // desktops, categories, MIME types and the application id.
  void (*ask) (void *entry);
  void (*release) (void *entry);
};

inline void
library_ask (void *entry)
{
  GCorvelEntry *e = (GCorvelEntry *) entry;
  g_free (g_corvel_entry_get_app_type (e));
  g_free (g_corvel_entry_get_locale_string (e, DE, "Name"));
  g_free (g_corvel_entry_get_icon (e));
  g_free (g_corvel_entry_get_exec (e));
  g_free (g_corvel_entry_get_try_exec (e));
  DoNotOptimize (g_corvel_entry_get_no_display (e));
  DoNotOptimize (g_corvel_entry_get_hidden (e));
  g_strfreev (g_corvel_entry_get_only_show_in (e, NULL));
  g_strfreev (g_corvel_entry_get_not_show_in (e, NULL));
  g_strfreev (g_corvel_entry_get_categories (e, NULL));
  g_strfreev (g_corvel_entry_get_mime_type (e, NULL));
  DoNotOptimize (g_corvel_entry_get_terminal (e));
  DoNotOptimize (g_corvel_entry_get_startup_notify (e));
  g_free (g_corvel_entry_get_application_id (e));
}

inline void *
raw_load (const File &f, bool buffer)
{
  g_autoptr (GKeyFile) kf = g_key_file_new ();
  if (buffer ? g_key_file_load_from_data (kf, f.text.data (), f.text.size (),
                                          G_KEY_FILE_NONE, NULL)
             : g_key_file_load_from_file (kf, f.path.c_str (), G_KEY_FILE_NONE,
                                          NULL))
    return g_steal_pointer (&kf);
  return NULL;
}

inline const char *
app_group (GKeyFile *kf)
{
  for (const char *group : tolvane_app_groups)
    if (g_key_file_has_group (kf, group))
      return group;
  return NULL;
}

// The library's questions, as the GKeyFile calls that it makes for them.
inline void
raw_ask (void *entry)
{
  GKeyFile *kf = (GKeyFile *) entry;
  g_free (g_key_file_get_string (kf, DE, G_KEY_FILE_DESKTOP_KEY_TYPE, NULL));
  g_free (g_key_file_get_locale_string (kf, DE, G_KEY_FILE_DESKTOP_KEY_NAME,
                                        NULL, NULL));
  for (const char *key : { "Icon", "Exec", "TryExec" })
    g_free (g_key_file_get_string (kf, DE, key, NULL));
  for (const char *key : { "NoDisplay", "Hidden" })
    DoNotOptimize (g_key_file_get_boolean (kf, DE, key, NULL));
  for (const char *key :
       { "OnlyShowIn", "NotShowIn", "Categories", "MimeType" })
    g_strfreev (g_key_file_get_string_list (kf, DE, key, NULL, NULL));
  for (const char *key : { "Terminal", "StartupNotify" })
    DoNotOptimize (g_key_file_get_boolean (kf, DE, key, NULL));
  // The library looks for the application group again for the second key
  // of the id while there is none.
  const char *group = app_group (kf);
  g_autofree gchar *name =
      group ? g_key_file_get_string (kf, group, "ApplicationName", NULL) : NULL;
  group = group ? group : app_group (kf);
  g_autofree gchar *org =
      group ? g_key_file_get_string (kf, group, "OrganizationName", NULL)
            : NULL;
  g_free (name && org ? g_strconcat (org, ".", name, NULL) : NULL);
}

inline void *
gio_load (const File &f, bool buffer)
{
  if (!buffer)
    return g_desktop_app_info_new_from_filename (f.path.c_str ());
  g_autoptr (GKeyFile) kf = (GKeyFile *) raw_load (f, true);
  return kf ? g_desktop_app_info_new_from_keyfile (kf) : NULL;
}

// The same questions through GIO's own accessors, where it has them.
inline void
gio_ask (void *entry)
{
  GDesktopAppInfo *info = (GDesktopAppInfo *) entry;
  for (const char *key : { "Type", "Icon", "TryExec" })
    g_free (g_desktop_app_info_get_string (info, key));
  DoNotOptimize (g_app_info_get_name (G_APP_INFO (info)));
  DoNotOptimize (g_app_info_get_commandline (G_APP_INFO (info)));
  DoNotOptimize (g_desktop_app_info_get_nodisplay (info));
  DoNotOptimize (g_desktop_app_info_get_is_hidden (info));
  for (const char *key : { "OnlyShowIn", "NotShowIn" })
    g_strfreev (g_desktop_app_info_get_string_list (info, key, NULL));
  DoNotOptimize (g_desktop_app_info_get_categories (info));
  DoNotOptimize (g_app_info_get_supported_types (G_APP_INFO (info)));
  for (const char *key : { "Terminal", "StartupNotify" })
    DoNotOptimize (g_desktop_app_info_get_boolean (info, key));
}

inline const Contender contenders[] = {
  { "library",
    [] (const File &f, bool buffer) -> void * {
      return buffer ? g_corvel_entry_new_from_bytes (f.text.data (),
                                                     f.text.size ())
                    : g_corvel_entry_new_from_filename (f.path.c_str ());
    },
    library_ask, [] (void *e) { g_corvel_entry_unref ((GCorvelEntry *) e); } },
  { "raw", raw_load, raw_ask,
    [] (void *e) { g_key_file_unref ((GKeyFile *) e); } },
  { "gio", gio_load, gio_ask, g_object_unref },
};

// The row of @table named @name. Rows are picked by name, never by place,
// so that reordering a table cannot swap what a row measures.
template <typename Row, size_t n>
const Row &
by_name (const Row (&table)[n], const char *name)
{
  for (const Row &row : table)
    if (strcmp (row.name, name) == 0)
      return row;
  g_error ("bench: no row named %s", name);
}

inline bool
visit (const Contender &c, const File &f, bool buffer)
{
  void *entry = c.load (f, buffer);
  if (entry != NULL)
    {
      c.ask (entry);
      c.release (entry);
    }
  return entry != NULL;
}

inline void
scan (const Contender &c, const std::vector<File> &files, bool buffer)
{
  for (const File &f : files)
    visit (c, f, buffer);
}

// The fewest accepted files a scan needs to stand for a launcher's folder.
constexpr size_t scan_files = 10;

// Chooses the language and a PATH under which GIO accepts every entry,
// then reads the files of corpus.h that every contender accepts.
struct Corpus
{
  std::vector<File> files;
  std::vector<std::string> stubs; // the PATH's programs, then its folder
  std::string origin, roots;      // where the files came from
  size_t found = 0;               // files the walk found

  // @bin_folder, when given, is the folder for the PATH's programs, made
  // here in the current folder; else a temporary one. Unless @accept, the
  // files are all those that raw GKeyFile loads until keep_accepted().
  explicit Corpus (const char *bin_folder = NULL, bool accept = true)
  {
    // Translated lookups are a large share of the real cost.
    g_setenv ("LANG", "de_DE.UTF-8", TRUE);
    for (const char *name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES" })
      g_unsetenv (name);
    // GIO refuses an entry whose TryExec or Exec program is not on PATH.
    CorpusSource source = corpus_source ();
    std::vector<std::string> paths = corpus_files (source);
    g_autofree gchar *bin =
        bin_folder == NULL ? g_dir_make_tmp ("tolvane-bench-path-XXXXXX", NULL)
        : g_mkdir (bin_folder, 0755) == 0 ? g_strdup (bin_folder)
                                          : NULL;
    // GLib names a program found through a relative PATH by its absolute
    // path, which would be as long as the current folder's: through
    // /proc/self/cwd it is the same wherever that folder is.
    std::string path = bin == NULL ? ""
                       : bin_folder == NULL
                           ? bin
                           : "/proc/self/cwd/" + std::string (bin);
    g_setenv ("PATH", path.c_str (), TRUE);
    for (const std::string &path : paths)
      {
        g_autofree gchar *text = NULL;
        gsize size = 0;
        if (!g_file_get_contents (path.c_str (), &text, &size, NULL))
          continue;
        File f{ path, std::string (text, size) };
        g_autoptr (GKeyFile) kf = (GKeyFile *) raw_load (f, true);
        g_autofree gchar *try_exec =
            kf ? g_key_file_get_string (kf, DE, "TryExec", NULL) : NULL;
        g_autofree gchar *exec =
            kf ? g_key_file_get_string (kf, DE, "Exec", NULL) : NULL;
        g_auto (GStrv) argv = NULL;
        if (exec != NULL)
          g_shell_parse_argv (exec, NULL, &argv, NULL);
        for (const char *program :
             { (const char *) try_exec, argv ? (const char *) argv[0] : NULL })
          if (bin && program && !strchr (program, '/'))
            {
              g_autofree gchar *stub = g_build_filename (bin, program, NULL);
              if (g_file_set_contents (stub, "", 0, NULL) &&
                  !g_chmod (stub, 0755))
                stubs.emplace_back (stub);
            }
        if (kf != NULL)
          files.push_back (std::move (f));
      }
    stubs.emplace_back (bin ? bin : "");
    for (const std::string &root : source.roots)
      roots += (roots.empty () ? "" : ", ") + root;
    origin = source.origin;
    found = paths.size ();
    if (accept)
      keep_accepted ();
  }

  // Keeps the files that every contender accepts, from their paths and
  // from their text.
  void keep_accepted ()
  {
    std::vector<File> all = std::move (files);
    files.clear ();
    for (File &f : all)
      {
        bool accepted = true;
        for (const Contender &c : contenders)
          accepted = accepted && visit (c, f, false) && visit (c, f, true);
        if (accepted)
          files.push_back (std::move (f));
      }
    fprintf (stderr,
             "corpus: %zu of %zu files accepted by every contender, "
             "from %s (%s)\n",
             files.size (), found, origin.c_str (), roots.c_str ());
  }
  ~Corpus ()
  {
    for (const std::string &stub : stubs)
      g_remove (stub.c_str ());
  }

  // Says how to choose other files when there are fewer than @needed.
  const char *too_few (size_t needed) const
  {
    return files.size () >= needed
               ? NULL
               : "too few accepted files: point TOLVANE_CORPUS or meson's "
                 "-Dcorpus at a folder of desktop entries";
  }
};

struct Query
{
  const char *name;
  bool with_app; // asked of the file with an application group
  void (*library) (GCorvelEntry *);
  void (*raw) (GKeyFile *);
};

inline const Query queries[] = {
  { "text", true,
    [] (GCorvelEntry *e) { g_free (g_corvel_entry_get_exec (e)); },
    [] (GKeyFile *k) {
      g_free (g_key_file_get_string (k, DE, "Exec", NULL));
    } },
  { "list", true,
    [] (GCorvelEntry *e) {
      g_strfreev (g_corvel_entry_get_categories (e, NULL));
    },
    [] (GKeyFile *k) {
      g_strfreev (g_key_file_get_string_list (k, DE, "Categories", NULL, NULL));
    } },
  { "bool", true,
    [] (GCorvelEntry *e) { DoNotOptimize (g_corvel_entry_get_terminal (e)); },
    [] (GKeyFile *k) {
      DoNotOptimize (g_key_file_get_boolean (k, DE, "Terminal", NULL));
    } },
  { "translated", true,
    [] (GCorvelEntry *e) {
      g_free (g_corvel_entry_get_locale_string (e, DE, "Name"));
    },
    [] (GKeyFile *k) {
      g_free (g_key_file_get_locale_string (k, DE, "Name", NULL, NULL));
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

// The median-sized file, with an application group added when @with_app,
// in one GKeyFile that the entry wraps: both sides read the same memory.
struct QueryFile
{
  GKeyFile *key_file = g_key_file_new ();
  GCorvelEntry *entry;

  QueryFile (const std::vector<File> &files, bool with_app)
  {
    std::vector<std::string> texts;
    for (const File &f : files)
      texts.push_back (f.text);
    std::stable_sort (texts.begin (), texts.end (),
                      [] (const std::string &a, const std::string &b) {
                        return a.size () < b.size ();
                      });
    std::string text = texts.empty () ? "" : texts[texts.size () / 2];
    if (with_app)
      text += std::string ("\n[") + APP +
              "]\nOrganizationName=org.example\nApplicationName=App\n"
              "Sandboxing=strict\n";
    g_key_file_load_from_data (key_file, text.data (), text.size (),
                               G_KEY_FILE_NONE, NULL);
    entry = g_corvel_entry_new_from_keyfile (key_file);
  }
  ~QueryFile ()
  {
    g_corvel_entry_unref (entry);
    g_key_file_unref (key_file);
  }
  void ask (const Query &q, bool library) const
  {
    library ? q.library (entry) : q.raw (key_file);
  }
};

// The launcher scan: a launcher's start over its folders, the walk, each
// entry loaded, asked whether it shows and asked what a launcher needs of
// it, by the launcher library, by GLib alone and by GIO.
//
// The 13 questions are those a launcher asks of every entry it loads,
// beside should-show: what a menu and a search show (Name, GenericName,
// Comment and Keywords, each translated, Icon, Categories), how a click
// starts it (Type, since a Link is opened rather than run, Exec, Path,
// Terminal), what it opens (MimeType) and which windows are its own
// (StartupWMClass); and NoDisplay, since an entry kept out of the menu
// still opens its MIME types. TryExec and Hidden are left out: should-show
// has answered them and a launcher has no other use for them.

// The desktops the library and GLib alone are given; GIO takes them from
// XDG_CURRENT_DESKTOP, which ScanFolders sets to the same.
inline const char *const scan_desktops[] = { "GNOME", NULL };

// What a scan met; the three contenders must agree on it for their counts
// to stand for the same work (GIO leaves out what it refuses to load).
struct ScanTally
{
  size_t files = 0, loaded = 0, shown = 0;
  bool operator== (const ScanTally &o) const
  {
    return files == o.files && loaded == o.loaded && shown == o.shown;
  }
};

inline gboolean
library_scan_visit (const gchar *id, const gchar *path, const GError *,
                    gpointer data)
{
  ScanTally *tally = static_cast<ScanTally *> (data);
  if (id == NULL)
    return TRUE;
  tally->files++;
  g_autoptr (GCorvelEntry) e = tolvane_entry_load (path, G_KEY_FILE_NONE, NULL);
  if (e == NULL)
    return TRUE;
  tally->loaded++;
  tally->shown += tolvane_entry_should_show (e, scan_desktops);
  g_free (g_corvel_entry_get_app_type (e));
  for (const char *key : { "Name", "GenericName", "Comment" })
    g_free (tolvane_entry_locale_string (e, DE, key, NULL));
  g_strfreev (tolvane_entry_locale_string_list (e, DE, "Keywords", NULL, NULL));
  g_free (g_corvel_entry_get_icon (e));
  g_strfreev (g_corvel_entry_get_categories (e, NULL));
  g_free (g_corvel_entry_get_exec (e));
  g_free (g_corvel_entry_get_path (e));
  DoNotOptimize (g_corvel_entry_get_terminal (e));
  g_strfreev (g_corvel_entry_get_mime_type (e, NULL));
  g_free (g_corvel_entry_get_startup_wm_class (e));
  DoNotOptimize (g_corvel_entry_get_no_display (e));
  return TRUE;
}

inline ScanTally
library_launcher_scan (const char *const *dirs)
{
  ScanTally tally;
  tolvane_walk (TOLVANE_WALK_APPLICATIONS, dirs, library_scan_visit, &tally);
  return tally;
}

// Should-show as plain GLib code says it: the same rules as the library's,
// in the same order.
inline bool
raw_should_show (GKeyFile *kf, const char *const *desktops)
{
  g_autofree gchar *start = g_key_file_get_start_group (kf);
  if (g_strcmp0 (start, DE) != 0)
    return false;
  g_autofree gchar *type = g_key_file_get_string (kf, DE, "Type", NULL);
  if (g_strcmp0 (type, "Application") != 0 ||
      g_key_file_get_boolean (kf, DE, "Hidden", NULL) ||
      g_key_file_get_boolean (kf, DE, "NoDisplay", NULL))
    return false;
  g_auto (GStrv) only =
      g_key_file_get_string_list (kf, DE, "OnlyShowIn", NULL, NULL);
  g_auto (GStrv) not_in =
      g_key_file_get_string_list (kf, DE, "NotShowIn", NULL, NULL);
  int verdict = -1; // unknown, else whether the first named desktop shows it
  for (const char *const *d = desktops; verdict < 0 && *d != NULL; d++)
    if (only != NULL && g_strv_contains (only, *d))
      verdict = 1;
    else if (not_in != NULL && g_strv_contains (not_in, *d))
      verdict = 0;
  if (verdict < 0)
    verdict = !g_key_file_has_key (kf, DE, "OnlyShowIn", NULL);
  if (!verdict)
    return false;
  g_autofree gchar *try_exec = g_key_file_get_string (kf, DE, "TryExec", NULL);
  if (try_exec == NULL || *try_exec == '\0')
    return true;
  if (g_path_is_absolute (try_exec))
    return g_file_test (try_exec, G_FILE_TEST_IS_REGULAR) &&
           g_file_test (try_exec, G_FILE_TEST_IS_EXECUTABLE);
  g_autofree gchar *found = g_find_program_in_path (try_exec);
  return found != NULL;
}

inline void
raw_scan_file (const char *path, ScanTally &tally)
{
  tally.files++;
  // A FIFO named *.desktop would block the load.
  GStatBuf st;
  if (g_stat (path, &st) != 0 || !S_ISREG (st.st_mode))
    return;
  g_autoptr (GKeyFile) kf = g_key_file_new ();
  if (!g_key_file_load_from_file (kf, path, G_KEY_FILE_NONE, NULL) ||
      !g_key_file_has_group (kf, DE))
    return;
  tally.loaded++;
  tally.shown += raw_should_show (kf, scan_desktops);
  g_free (g_key_file_get_string (kf, DE, "Type", NULL));
  for (const char *key : { "Name", "GenericName", "Comment" })
    g_free (g_key_file_get_locale_string (kf, DE, key, NULL, NULL));
  g_strfreev (
      g_key_file_get_locale_string_list (kf, DE, "Keywords", NULL, NULL, NULL));
  g_free (g_key_file_get_string (kf, DE, "Icon", NULL));
  g_strfreev (g_key_file_get_string_list (kf, DE, "Categories", NULL, NULL));
  for (const char *key : { "Exec", "Path" })
    g_free (g_key_file_get_string (kf, DE, key, NULL));
  DoNotOptimize (g_key_file_get_boolean (kf, DE, "Terminal", NULL));
  g_strfreev (g_key_file_get_string_list (kf, DE, "MimeType", NULL, NULL));
  g_free (g_key_file_get_string (kf, DE, "StartupWMClass", NULL));
  DoNotOptimize (g_key_file_get_boolean (kf, DE, "NoDisplay", NULL));
}

// The walk as plain code writes it: readdir down the tree, a desktop-file
// ID from the path below the base folder, the first folder to name an ID
// keeping it. Links to folders are not walked.
inline void
raw_scan_folder (const char *folder, const char *prefix, GHashTable *claimed,
                 ScanTally &tally)
{
  DIR *dir = opendir (folder);
  if (dir == NULL)
    return;
  while (struct dirent *item = readdir (dir))
    {
      const char *name = item->d_name;
      if (strcmp (name, ".") == 0 || strcmp (name, "..") == 0)
        continue;
      g_autofree gchar *path = g_build_filename (folder, name, NULL);
      if (item->d_type == DT_DIR ||
          (item->d_type == DT_UNKNOWN &&
           g_file_test (path, G_FILE_TEST_IS_DIR) &&
           !g_file_test (path, G_FILE_TEST_IS_SYMLINK)))
        {
          g_autofree gchar *sub = g_strconcat (prefix, name, "-", NULL);
          raw_scan_folder (path, sub, claimed, tally);
          continue;
        }
      if (!g_str_has_suffix (name, ".desktop"))
        continue;
      gchar *id = g_strconcat (prefix, name, NULL);
      if (!g_hash_table_add (claimed, id))
        continue;
      raw_scan_file (path, tally);
    }
  closedir (dir);
}

inline ScanTally
raw_launcher_scan (const char *const *dirs)
{
  ScanTally tally;
  g_autoptr (GHashTable) claimed =
      g_hash_table_new_full (g_str_hash, g_str_equal, g_free, NULL);
  for (const char *const *dir = dirs; *dir != NULL; dir++)
    raw_scan_folder (*dir, "", claimed, tally);
  return tally;
}

// GIO's walk of XDG_DATA_DIRS, which it makes once and then watches, so
// that later scans only load; it leaves out the entries it refuses and the
// hidden ones, and counts no files.
inline ScanTally
gio_launcher_scan (const char *const *)
{
  ScanTally tally;
  GList *all = g_app_info_get_all ();
  for (GList *l = all; l != NULL; l = l->next)
    {
      GAppInfo *app = G_APP_INFO (l->data);
      GDesktopAppInfo *info = G_DESKTOP_APP_INFO (app);
      tally.loaded++;
      tally.shown += g_app_info_should_show (app);
      g_free (g_desktop_app_info_get_string (info, "Type"));
      DoNotOptimize (g_app_info_get_name (app));
      DoNotOptimize (g_desktop_app_info_get_generic_name (info));
      DoNotOptimize (g_app_info_get_description (app));
      DoNotOptimize (g_desktop_app_info_get_keywords (info));
      g_free (g_desktop_app_info_get_string (info, "Icon"));
      DoNotOptimize (g_desktop_app_info_get_categories (info));
      DoNotOptimize (g_app_info_get_commandline (app));
      g_free (g_desktop_app_info_get_string (info, "Path"));
      DoNotOptimize (g_desktop_app_info_get_boolean (info, "Terminal"));
      DoNotOptimize (g_app_info_get_supported_types (app));
      DoNotOptimize (g_desktop_app_info_get_startup_wm_class (info));
      DoNotOptimize (g_desktop_app_info_get_nodisplay (info));
    }
  g_list_free_full (all, g_object_unref);
  return tally;
}

struct ScanContender
{
  const char *name;
  ScanTally (*scan) (const char *const *dirs);
};

inline const ScanContender scan_contenders[] = {
  { "library", library_launcher_scan },
  { "raw", raw_launcher_scan },
  { "gio", gio_launcher_scan },
};

// The corpus's roots as XDG data folders, ROOT/N/applications linking to
// the Nth, with the XDG variables pointing at them alone; GLib keeps the
// first answer of each, so this comes before anything asks GLib for one.
// With @inside, the process works in ROOT and argv names the links from
// there ("0/applications", as names_inside() gives them to a program it
// starts): no path that the library and GLib alone meet then holds ROOT's
// name, which is random and as long as TMPDIR makes it.
struct ScanFolders
{
  std::string tmp;
  std::vector<std::string> dirs;  // the links
  std::vector<std::string> names; // the links as argv names them
  std::vector<const char *> argv; // for the library and GLib alone

  explicit ScanFolders (const CorpusSource &source, bool inside = false)
  {
    g_autofree gchar *made = g_dir_make_tmp ("tolvane-bench-xdg-XXXXXX", NULL);
    tmp = made ? made : "";
    std::string data_dirs;
    for (size_t i = 0; made && i < source.roots.size (); i++)
      {
        std::string base = tmp + "/" + std::to_string (i);
        std::string link = base + "/applications";
        g_autofree gchar *root =
            g_canonicalize_filename (source.roots[i].c_str (), NULL);
        if (g_mkdir (base.c_str (), 0755) != 0 ||
            symlink (root, link.c_str ()) != 0)
          continue;
        dirs.push_back (link);
        names.push_back (inside ? link.substr (tmp.size () + 1) : link);
        data_dirs += (data_dirs.empty () ? "" : ":") + base;
      }
    if (inside && (!made || g_chdir (made) != 0))
      names.clear ();
    for (const std::string &name : names)
      argv.push_back (name.c_str ());
    argv.push_back (NULL);
    // Nothing of this user's or this machine's: the home folders and the
    // configuration folders are ones that do not exist.
    std::string none = tmp + "/none";
    g_setenv ("XDG_DATA_DIRS",
              data_dirs.empty () ? none.c_str () : data_dirs.c_str (), TRUE);
    for (const char *name :
         { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS" })
      g_setenv (name, none.c_str (), TRUE);
    g_setenv ("XDG_CURRENT_DESKTOP", scan_desktops[0], TRUE);
  }
  // The links, from inside ROOT.
  static std::vector<std::string> names_inside ()
  {
    std::vector<std::string> found;
    for (size_t i = 0;; i++)
      {
        std::string link = std::to_string (i) + "/applications";
        if (!g_file_test (link.c_str (), G_FILE_TEST_EXISTS))
          return found;
        found.push_back (link);
      }
  }
  ~ScanFolders ()
  {
    for (const std::string &dir : dirs)
      {
        g_remove (dir.c_str ());
        g_autofree gchar *base = g_path_get_dirname (dir.c_str ());
        g_remove (base);
      }
    if (!tmp.empty ())
      g_remove (tmp.c_str ());
  }
};
