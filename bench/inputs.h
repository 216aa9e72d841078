// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// What every benchmark reads: the corpus files that all contenders accept,
// read once into memory, and the environment they are read in.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

struct File
{
  std::string path, text;
};

// Where a contender reads a file from: its path, or the text in memory
// (no file I/O, to tell the kernel's share from the parser's).
enum class Source
{
  path,
  buffer
};

struct SourceInfo
{
  Source source;
  const char *name;  // in workload names: "path"
  const char *label; // in tables: "paths"
};
extern const SourceInfo sources[2];

struct Corpus
{
  std::string origin;             // how the folders were chosen
  std::vector<std::string> roots; // the folders
  std::vector<std::string> paths; // every file found in them
  std::vector<File> files;        // those every contender accepts
  std::string stub_dir;           // the private PATH, removed at the end

  Corpus () = default;
  Corpus (const Corpus &) = delete;
  ~Corpus ();
};

// Sets the language and a private PATH for the contenders, then finds and
// reads the corpus. Prints one line saying where the files came from.
void load_corpus (Corpus &corpus);

// Whether @corpus has @needed accepted files for @workload; when not, says
// so and how to choose other files.
bool enough_files (const Corpus &corpus, size_t needed, const char *workload);

// Keeps the compiler from dropping a result nobody reads.
template <class T>
inline void
keep (const T &value)
{
  asm volatile("" : : "r,m"(value) : "memory");
}
