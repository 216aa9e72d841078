// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The real-world desktop entries that tests and benchmarks read. They come
// from the folder in TOLVANE_CORPUS, else the folder given to meson as
// -Dcorpus (compiled in as TOLVANE_CORPUS_OPTION), else the applications
// folders a launcher reads. The folders and the walk are the inspector's
// own (desktop-files.h), so link with desktop_files_dep.
#pragma once

#include "desktop-files.h"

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

  CorpusSource source{ {}, "the XDG applications folders" };
  g_autoptr (GPtrArray) dirs = tolvane_application_dirs ();
  for (guint i = 0; i < dirs->len; i++)
    source.roots.emplace_back (static_cast<const char *> (dirs->pdata[i]));
  return source;
}

// Appends every *.desktop file below @root, at any depth, sorted; none when
// @root is missing or not a folder. Links to folders are not followed.
inline void
corpus_walk (const std::string &root, std::vector<std::string> &out)
{
  g_autoptr (GPtrArray) paths = tolvane_desktop_files (root.c_str (), NULL);
  for (guint i = 0; i < paths->len; i++)
    out.emplace_back (static_cast<const char *> (paths->pdata[i]));
}

inline std::vector<std::string>
corpus_paths (const std::string &root)
{
  std::vector<std::string> out;
  corpus_walk (root, out);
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
