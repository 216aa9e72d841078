// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "common.h"

#include "app-groups.h"

#include "../tests/corpus.h"

#include <gio/gdesktopappinfo.h>
#include <glib/gstdio.h>

#include <cstdio>

namespace
{
// Puts the library, raw GKeyFile and GDesktopAppInfo behind one load, ask and release sequence, so
// that benchmarks can time or count the same work done by each. The Corpus constructor fixes the
// locale and PATH first, then keeps the files that every contender loads both by path and from a
// buffer; scan runs over those. QueryFile turns the middle-sized one into a single entry, held
// both as a GKeyFile and as a library entry, for the one-key questions in the queries table.
// Entries travel as void *, so what one contender loads must go back to that contender's own ask
// and release.
const char *const DE = G_KEY_FILE_DESKTOP_GROUP;
// The first name that app_group tries, so a file given this group is recognised at the first
// probe.
const char *const APP = tolvane_app_groups[0];

void *
library_load (const File &f, bool buffer)
{
  // The buffer form parses text already in memory, which keeps file reading out of the
  // measurement.
  return buffer ? g_corvel_entry_new_from_bytes (f.text.data (), f.text.size ())
                : g_corvel_entry_new_from_filename (f.path.c_str ());
}

void
library_ask (void *entry)
{
  GCorvelEntry *e = (GCorvelEntry *) entry;
  g_free (g_corvel_entry_get_app_type (e));
  g_free (g_corvel_entry_get_locale_string (e, DE, "Name"));
  g_free (g_corvel_entry_get_icon (e));
  g_free (g_corvel_entry_get_exec (e));
  g_free (g_corvel_entry_get_try_exec (e));
  // A boolean leaves nothing to free, so its result is handed to DoNotOptimize to stop the
  // compiler from dropping the call.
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

void *
raw_load (const File &f, bool buffer)
{
  // A failed load returns NULL and the autoptr frees the key file; on success g_steal_pointer
  // passes the reference to the caller, who must unref it.
  g_autoptr (GKeyFile) kf = g_key_file_new ();
  if (buffer ? g_key_file_load_from_data (kf, f.text.data (), f.text.size (),
                                          G_KEY_FILE_NONE, NULL)
             : g_key_file_load_from_file (kf, f.path.c_str (), G_KEY_FILE_NONE,
                                          NULL))
    return g_steal_pointer (&kf);
  return NULL;
}

const char *
app_group (GKeyFile *kf)
{
  // With several application groups in a file, table order decides, not file order. The result
  // points into the table and must not be freed.
  for (const char *group : tolvane_app_groups)
    if (g_key_file_has_group (kf, group))
      return group;
  return NULL;
}

// The library's questions, as the GKeyFile calls it makes for them.
void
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
  // Each key of the id is read through the application group, which is
  // looked for again while none is found.
  const char *group = app_group (kf);
  // A file without an application group costs two full searches, one here and one before the
  // organization is read.
  g_autofree gchar *name =
      group ? g_key_file_get_string (kf, group, "ApplicationName", NULL) : NULL;
  group = group ? group : app_group (kf);
  g_autofree gchar *org =
      group ? g_key_file_get_string (kf, group, "OrganizationName", NULL)
            : NULL;
  // "org.example" and "App" give "org.example.App"; if either is missing, g_free gets NULL and
  // does nothing.
  g_free (name && org ? g_strconcat (org, ".", name, NULL) : NULL);
}

void *
gio_load (const File &f, bool buffer)
{
  if (!buffer)
    return g_desktop_app_info_new_from_filename (f.path.c_str ());
  // The key file is needed only while the info is built, so it is dropped on return.
  g_autoptr (GKeyFile) kf = (GKeyFile *) raw_load (f, true);
  return kf ? g_desktop_app_info_new_from_keyfile (kf) : NULL;
}

// The same questions through GIO's own accessors, where it has them.
void
gio_ask (void *entry)
{
  GDesktopAppInfo *info = (GDesktopAppInfo *) entry;
  for (const char *key : { "Type", "Icon", "TryExec" })
    g_free (g_desktop_app_info_get_string (info, key));
  // Name, command line, categories and types are borrowed from info and not freed, unlike the
  // strings and lists fetched by key.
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

bool
visit (const Contender &c, const File &f, bool buffer)
{
  void *entry = c.load (f, buffer);
  // A refused file is neither asked about nor released; the false result is what makes Corpus
  // leave it out.
  if (entry != NULL)
    {
      c.ask (entry);
      c.release (entry);
    }
  return entry != NULL;
}
} // namespace

// The benchmarks select contenders by these names, and the lambdas only adapt each unref to the
// void * signature.
const Contender contenders[3] = {
  { "library", library_load, library_ask,
    [] (void *e) { g_corvel_entry_unref ((GCorvelEntry *) e); } },
  { "raw", raw_load, raw_ask,
    [] (void *e) { g_key_file_unref ((GKeyFile *) e); } },
  { "gio", gio_load, gio_ask, g_object_unref },
};

// Holds one entry at a time. Refusals are ignored here, since Corpus has already dropped files
// that any contender refuses.
void
scan (const Contender &c, const std::vector<File> &files, bool buffer)
{
  for (const File &f : files)
    visit (c, f, buffer);
}

// The environment changes last for the whole process, so anything that needs the real PATH must
// run before a Corpus is made, as bench-gate does when it starts valgrind.
Corpus::Corpus ()
{
  // Translated lookups are a large share of the real cost.
  g_setenv ("LANG", "de_DE.UTF-8", TRUE);
  // These override LANG: a leftover LC_ALL=C would turn the German lookups into untranslated ones.
  // They must go before the first load, because GKeyFile by default keeps only translations for
  // the current languages.
  for (const char *name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES" })
    g_unsetenv (name);

  // GIO refuses an entry whose TryExec or Exec program is not on PATH.
  CorpusSource source = corpus_source ();
  std::vector<std::string> paths = corpus_files (source);
  g_autofree gchar *bin = g_dir_make_tmp ("tolvane-bench-path-XXXXXX", NULL);
  g_setenv ("PATH", bin ? bin : "", TRUE);
  for (const std::string &path : paths)
    {
      File f{ path, "" };
      g_autofree gchar *text = NULL;
      gsize size = 0;
      // An unreadable file is skipped but still counts in the total printed below.
      if (!g_file_get_contents (path.c_str (), &text, &size, NULL))
        continue;
      f.text.assign (text, size);
      g_autoptr (GKeyFile) kf = (GKeyFile *) raw_load (f, true);
      g_autofree gchar *try_exec =
          kf ? g_key_file_get_string (kf, DE, "TryExec", NULL) : NULL;
      g_autofree gchar *exec =
          kf ? g_key_file_get_string (kf, DE, "Exec", NULL) : NULL;
      // Stays NULL when Exec is absent or cannot be parsed. For "big %U" the first word, "big", is
      // the program that needs a stub.
      g_auto (GStrv) argv = NULL;
      if (exec != NULL)
        g_shell_parse_argv (exec, NULL, &argv, NULL);
      // A name with a slash is not searched for on PATH, so a stub would not help it.
      for (const char *program :
           { (const char *) try_exec, argv ? (const char *) argv[0] : NULL })
        if (bin && program && !strchr (program, '/'))
          {
            g_autofree gchar *stub = g_build_filename (bin, program, NULL);
            // An empty file is enough, because the lookup checks that the program is executable
            // and does not run it.
            if (g_file_set_contents (stub, "", 0, NULL) &&
                !g_chmod (stub, 0755))
              stubs.emplace_back (stub);
          }
      bool accepted = true;
      // The stubs must exist by now, or GIO would refuse the entry. The first refusal ends the
      // visits for this file.
      for (const Contender &c : contenders)
        accepted = accepted && visit (c, f, false) && visit (c, f, true);
      if (accepted)
        files.push_back (std::move (f));
    }
  // Added after all the stubs because the destructor removes in list order, and g_remove deletes a
  // folder only once it is empty.
  stubs.emplace_back (bin ? bin : "");

  std::string roots;
  for (const std::string &root : source.roots)
    roots += (roots.empty () ? "" : ", ") + root;
  fprintf (stderr,
           "corpus: %zu of %zu files accepted by every contender, "
           "from %s (%s)\n",
           files.size (), paths.size (), source.origin.c_str (),
           roots.c_str ());
}

Corpus::~Corpus ()
{
  for (const std::string &stub : stubs) // the folder last
    g_remove (stub.c_str ());
}

bool
Corpus::enough (size_t needed, const char *work) const
{
  if (files.size () < needed)
    fprintf (stderr,
             "%s skipped: %zu accepted files, they need at least %zu; "
             "point TOLVANE_CORPUS or meson's -Dcorpus at a folder of desktop "
             "entries\n",
             work, files.size (), needed);
  return files.size () >= needed;
}

// Each row pairs a library call with its GKeyFile equivalent; the flag selects the file with the
// application group added. Both sides free their result, so repeating a query does not grow the
// heap.
const Query queries[6] = {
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
      // Reads the group directly, without a search, which is valid because QueryFile added it.
      g_free (g_key_file_get_string (k, APP, "Sandboxing", NULL));
    } },
  // Without an application group the library looks for one on every
  // query, as it promises, and reads nothing.
  { "app-absent", false,
    [] (GCorvelEntry *e) { g_free (g_corvel_entry_get_sandboxing (e)); },
    [] (GKeyFile *k) {
      // Searches on every call, so when no group is found the cost is one probe per name in the
      // table.
      const char *group = app_group (k);
      g_free (group ? g_key_file_get_string (k, group, "Sandboxing", NULL)
                    : NULL);
    } },
};

QueryFile::QueryFile (const std::vector<File> &files, bool with_app)
    : key_file (g_key_file_new ())
{
  std::vector<const File *> by_size;
  for (const File &f : files)
    by_size.push_back (&f);
  // Sorts pointers to avoid copying texts; stability keeps files of equal size in corpus order, so
  // the same corpus order yields the same choice.
  std::stable_sort (by_size.begin (), by_size.end (),
                    [] (const File *a, const File *b) {
                      return a->text.size () < b->text.size ();
                    });
  // Four or five files both give index 2. With no files the text starts empty, and bench-gate then
  // asks no queries.
  std::string text = by_size.empty () ? "" : by_size[by_size.size () / 2]->text;
  // The leading newline ends a last line that lacks one. If the file already has this group,
  // GKeyFile merges the two and the later values win.
  if (with_app)
    text += std::string ("\n[") + APP +
            "]\nOrganizationName=org.example\nApplicationName=App\n"
            "Sandboxing=strict\n";
  g_key_file_load_from_data (key_file, text.data (), text.size (),
                             G_KEY_FILE_NONE, NULL);
  // Built from the same parsed data, so the library and raw GKeyFile answer from identical
  // content.
  entry = g_corvel_entry_new_from_keyfile (key_file);
}

QueryFile::~QueryFile ()
{
  g_corvel_entry_unref (entry);
  g_key_file_unref (key_file);
}
