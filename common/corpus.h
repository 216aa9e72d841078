// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The real-world desktop entries that tests and benchmarks read. They come
// from the folder in TOLVANE_CORPUS, else the folder given to meson as
// -Dcorpus (compiled in as TOLVANE_CORPUS_OPTION), else the applications
// folders a launcher reads. The folders and the walk are the launcher
// library's, so link with tolvane_launcher_dep: the files are those a
// launcher would find there, one for each desktop-file ID.
#pragma once

#include "tolvane-launcher.h"

#include <glib.h>

#include <cstdlib>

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

// @path as the file system resolves it (links, "..", a trailing "/"), so
// that every spelling of one folder names its files by the same strings:
// the benchmarks' counts depend on their lengths. A root that does not
// resolve stays as written.
inline std::string
corpus_root (const char *path)
{
  char *real = realpath (path, NULL);
  std::string root = real ? real : path;
  free (real);
  return root;
}

inline CorpusSource
corpus_source ()
{
  const char *env = g_getenv ("TOLVANE_CORPUS");
  if (env != NULL && *env != '\0')
    return { { corpus_root (env) }, "TOLVANE_CORPUS" };
  if (*TOLVANE_CORPUS_OPTION != '\0')
    return { { corpus_root (TOLVANE_CORPUS_OPTION) }, "-Dcorpus" };

  CorpusSource source{ {}, "the XDG applications folders" };
  g_auto (GStrv) dirs = tolvane_walk_dirs (TOLVANE_WALK_APPLICATIONS);
  for (gchar **dir = dirs; *dir != NULL; dir++)
    source.roots.emplace_back (corpus_root (*dir));
  return source;
}

// The roots as tolvane_walk() takes them; valid while @source is.
inline std::vector<const char *>
corpus_dirs (const CorpusSource &source)
{
  std::vector<const char *> dirs;
  for (const std::string &root : source.roots)
    dirs.push_back (root.c_str ());
  dirs.push_back (NULL);
  return dirs;
}

// The file of each desktop-file ID below the roots, at any depth, in the
// walk's order: root by root, by ID within one. A folder that cannot be
// read is passed over in silence, as are a missing root and links to
// folders.
inline std::vector<std::string>
corpus_files (const CorpusSource &source = corpus_source ())
{
  std::vector<std::string> out;
  std::vector<const char *> dirs = corpus_dirs (source);
  tolvane_walk (
      TOLVANE_WALK_APPLICATIONS, dirs.data (),
      [] (const gchar *id, const gchar *path, const GError *,
          gpointer data) -> gboolean {
        if (id != NULL)
          static_cast<std::vector<std::string> *> (data)->emplace_back (path);
        return TRUE;
      },
      &out);
  return out;
}
