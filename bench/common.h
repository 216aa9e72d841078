// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// What both benchmark programs read and run: the corpus files every
// contender accepts, the three contenders (the library, raw GKeyFile, the
// floor it sits on, and GIO's GDesktopAppInfo), and one query of each
// family by the library and as the GKeyFile work it does.
#pragma once

#include "tolvane-glib.h"

#include <string>
#include <vector>

// Keeps the compiler from dropping a result nobody reads.
template <class T>
inline void
keep (const T &value)
{
  asm volatile("" : : "r,m"(value) : "memory");
}

struct File
{
  std::string path, text;
};

// From the path, or from the text in memory: no file I/O, to tell the
// kernel's share from the parser's.
enum class Source
{
  path,
  buffer
};

struct Contender
{
  const char *name; // library, raw or gio
  // The entry read from @f, or NULL when refused.
  void *(*load) (const File &f, Source source);
  // A launcher's questions: type, name, icon, command, visibility,
  // desktops, categories, MIME types and the application id.
  void (*ask) (void *entry);
  void (*release) (void *entry);
};

// The library, raw GKeyFile and GDesktopAppInfo, in that order.
extern const Contender contenders[3];

// The contender called @name, or NULL with a message naming them all.
const Contender *contender_named (const char *name);

// One launcher scan: each file loaded, asked and released.
void scan (const Contender &c, const std::vector<File> &files, Source source);

// The fewest accepted files a scan needs to stand for a launcher's folder.
constexpr size_t scan_files = 10;

struct Corpus
{
  std::vector<File> files; // those every contender accepts
  std::string stub_dir;    // the private PATH, removed at the end

  Corpus ();
  Corpus (const Corpus &) = delete;
  ~Corpus ();
};

// Whether @corpus has @needed files for @work; when not, says so and how
// to choose other files.
bool enough_files (const Corpus &corpus, size_t needed, const char *work);

struct Query
{
  const char *name;
  bool with_app; // asked of the file that has an application group
  void (*library) (GCorvelEntry *);
  void (*raw) (GKeyFile *); // the GKeyFile calls the library's query makes
};

extern const Query queries[6];

// The median-sized accepted file, loaded once and asked by both sides: the
// entry wraps the very GKeyFile the raw queries read.
class QueryFile
{
public:
  QueryFile (const std::vector<File> &files, bool with_app);
  ~QueryFile ();
  QueryFile (const QueryFile &) = delete;

  void ask (const Query &q, bool library) const
  {
    if (library)
      q.library (entry_);
    else
      q.raw (key_file_);
  }

private:
  GKeyFile *key_file_;
  GCorvelEntry *entry_;
};
