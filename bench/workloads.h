// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The workloads, as tables. Both programs run them from these tables and
// their reports find each figure by the name the same table gives it, so a
// workload cannot be renamed in one place only.
#pragma once

#include "contenders.h"
#include "report.h"
#include "tolvane-glib.h"

// The fewest accepted corpus files a scan needs: over fewer, a figure per
// file stands for those few files, not for a launcher's folder.
constexpr size_t scan_files = 10;
// The queries ask one corpus file.
constexpr size_t query_files = 1;

// The classes of limit the performance gate puts on a ratio.
enum class Budget
{
  scan,       // launcher scans
  query,      // text, list, boolean and translated queries
  app_cached, // application queries, the group found once
  app_absent  // application queries on a file without an application group
};

// ---- Launcher scans: every accepted file, by each contender ---------------

std::string scan_name (const SourceInfo &s, const Contender &c);

// ---- One query of each family on one loaded entry ---------------------------

struct QueryFamily
{
  const char *name;
  const char *label;
  Budget budget;
  bool with_app; // asked of the entry that has an application group
  void (*library) (GCorvelEntry *);
  void (*raw) (GKeyFile *); // the GKeyFile work the library's query does
};
extern const QueryFamily query_families[6];

// Queries are asked of the library and of raw GKeyFile only.
extern const Who query_contenders[2];

std::string query_name (const QueryFamily &q, const Contender &c);

// One loaded file that both contenders ask: the library through an entry
// that shares the GKeyFile raw queries read, so both touch the same memory
// and their counts differ by the library's own work alone, not by where
// the allocator happened to put two copies.
class QueryFile
{
public:
  explicit QueryFile (const std::string &text);
  ~QueryFile ();
  QueryFile (const QueryFile &) = delete;

  void ask (const QueryFamily &q, Who who) const
  {
    if (who == Who::library)
      q.library (entry_);
    else
      q.raw (key_file_);
  }

private:
  GKeyFile *key_file_;
  GCorvelEntry *entry_;
};

// The median-sized accepted file of @files (at least one), without and
// with an application group.
struct QueryInputs
{
  explicit QueryInputs (const std::vector<File> &files);
  const QueryFile &of (const QueryFamily &q) const
  {
    return q.with_app ? with_app : plain;
  }

  QueryFile plain, with_app;
};

// ---- Scale: synthetic files, by size and by number of groups ----------------

struct ScaleInput
{
  const char *label;
  size_t bytes, groups;
};
extern const ScaleInput size_1k, size_100k, size_10m, groups_10, groups_1000,
    groups_100k;
extern const ScaleInput *const scale_inputs[6];

// About @in.bytes of text in @in.groups groups: a "Desktop Entry" group
// with the usual keys and translations, an application group, then filler.
std::string sized_file (const ScaleInput &in);

enum class ScaleWork
{
  construct,     // the library's entry from a buffer
  construct_raw, // GKeyFile from the same buffer
  queries        // five queries of different families on one entry
};
std::string scale_name (ScaleWork w, const ScaleInput &in);

// ---- Threads: the same work on every thread at once -------------------------

struct ThreadWorkload
{
  const char *name;
  const char *label;
  // For per-thread throughput at the most threads over one thread's.
  Target target;
  // A scan of the corpus by @who from @source on each thread; else queries
  // on one entry shared by every thread, with a reference taken around
  // each when @ref.
  bool scans;
  Who who;
  Source source;
  bool ref;
};
extern const ThreadWorkload thread_workloads[5];

std::string thread_name (const ThreadWorkload &t);
