// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// What both benchmark programs run: the corpus files every contender
// accepts, the three contenders (the library, raw GKeyFile, the floor it
// sits on, and GIO's GDesktopAppInfo), and one query of each family by the
// library and as the GKeyFile calls the library makes for it.
#pragma once

#include "tolvane-glib.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using benchmark::DoNotOptimize;

struct File
{
  std::string path, text;
};

struct Contender
{
  const char *name; // library, raw or gio
  // The entry read from @f's path, or from its text when @buffer; NULL
  // when refused.
  void *(*load) (const File &f, bool buffer);
  // A launcher's questions: type, name, icon, command, visibility,
  // desktops, categories, MIME types and the application id.
  void (*ask) (void *entry);
  void (*release) (void *entry);
};

extern const Contender contenders[3]; // library, raw, gio

void scan (const Contender &c, const std::vector<File> &files, bool buffer);

// The fewest accepted files a scan needs to stand for a launcher's folder.
constexpr size_t scan_files = 10;

// Chooses the language and a PATH under which GIO accepts every entry,
// then reads the files of tests/corpus.h that every contender accepts.
struct Corpus
{
  std::vector<File> files;
  std::vector<std::string> stubs; // the PATH's programs, removed at the end

  Corpus ();
  ~Corpus ();
  // Whether there are @needed files for @work; when not, says how to
  // choose others.
  bool enough (size_t needed, const char *work) const;
};

struct Query
{
  const char *name;
  bool with_app; // asked of the file with an application group
  void (*library) (GCorvelEntry *);
  void (*raw) (GKeyFile *);
};

extern const Query queries[6];

// The median-sized file, with an application group added when @with_app,
// in one GKeyFile that the entry wraps: both sides read the same memory.
struct QueryFile
{
  GKeyFile *key_file;
  GCorvelEntry *entry;

  QueryFile (const std::vector<File> &files, bool with_app);
  ~QueryFile ();
  void ask (const Query &q, bool library) const
  {
    library ? q.library (entry) : q.raw (key_file);
  }
};
