// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The real-world desktop entries that tests and benchmarks read. They come
// from the folder in TOLVANE_CORPUS, else the folder given to meson as
// -Dcorpus (compiled in as TOLVANE_CORPUS_OPTION), else the applications
// folders a launcher reads: $XDG_DATA_HOME/applications, then each
// $XDG_DATA_DIRS/applications, with the XDG Base Directory defaults.
#pragma once

#include <glib.h>

#include <algorithm>
#include <string>
#include <vector>

#ifndef TOLVANE_CORPUS_OPTION
#define TOLVANE_CORPUS_OPTION ""
#endif

struct CorpusSource
{
  std::vector<std::string> roots;
  std::string origin; // how the roots were chosen, for messages
};

inline CorpusSource
corpus_source ()
{
  const char *env = g_getenv ("TOLVANE_CORPUS");
  if (env != NULL && *env != '\0')
    return { { env }, "TOLVANE_CORPUS" };
  if (*TOLVANE_CORPUS_OPTION != '\0')
    return { { TOLVANE_CORPUS_OPTION }, "-Dcorpus" };

  // GLib's own lookup applies the XDG defaults for unset variables.
  CorpusSource source{ {}, "the XDG applications folders" };
  g_autofree gchar *home =
      g_build_filename (g_get_user_data_dir (), "applications", NULL);
  source.roots.emplace_back (home);
  for (const gchar *const *dir = g_get_system_data_dirs (); *dir != NULL; dir++)
    {
      g_autofree gchar *apps = g_build_filename (*dir, "applications", NULL);
      source.roots.emplace_back (apps);
    }
  return source;
}

// Every *.desktop file below @root, at any depth, sorted; none when @root
// is missing or not a folder. Links to folders are not followed.
inline void
corpus_walk (const std::string &root, std::vector<std::string> &out)
{
  g_autoptr (GDir) dir = g_dir_open (root.c_str (), 0, NULL);
  if (dir == NULL)
    return;
  std::vector<std::string> found;
  while (const char *name = g_dir_read_name (dir))
    {
      g_autofree gchar *path = g_build_filename (root.c_str (), name, NULL);
      if (g_file_test (path, G_FILE_TEST_IS_DIR))
        {
          // A link to a folder may lead back up the tree, and would list
          // the same files again under longer and longer paths.
          if (!g_file_test (path, G_FILE_TEST_IS_SYMLINK))
            corpus_walk (path, found);
        }
      else if (g_str_has_suffix (name, ".desktop"))
        found.emplace_back (path);
    }
  std::sort (found.begin (), found.end ());
  out.insert (out.end (), found.begin (), found.end ());
}

inline std::vector<std::string>
corpus_paths (const std::string &root)
{
  std::vector<std::string> out;
  corpus_walk (root, out);
  std::sort (out.begin (), out.end ());
  return out;
}

// The files of every root in order, each path once.
inline std::vector<std::string>
corpus_files (const CorpusSource &source = corpus_source ())
{
  std::vector<std::string> out;
  for (const std::string &root : source.roots)
    for (std::string &path : corpus_paths (root))
      if (std::find (out.begin (), out.end (), path) == out.end ())
        out.push_back (std::move (path));
  return out;
}
