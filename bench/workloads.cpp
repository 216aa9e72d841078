// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "workloads.h"

#include "app-groups.h"

#include <algorithm>

namespace
{
// Defines the benchmark workloads as constant tables, with functions that build each workload's
// slash-separated name and the text some of them run on. A query runs from a row of query_families
// through QueryFile::ask, which calls the row's library function or its raw GKeyFile function on
// one loaded file. QueryInputs picks the median-sized corpus text and loads it twice, the second
// time with an application group appended. Scale texts are generated by sized_file, and the thread
// rows are plain data.
const char *const DE = G_KEY_FILE_DESKTOP_GROUP;
const char *const APP = tolvane_app_groups[0];
} // namespace

std::string
scan_name (const SourceInfo &s, const Contender &c)
{
  return std::string ("scan/") + s.name + "/" + c.name;
}

// Each answer is freed or handed to keep at once, so repeated queries do not pile up memory.
// Errors are passed as NULL, and a key the file lacks gives a NULL that g_free and g_strfreev
// accept.
const QueryFamily query_families[6] = {
  { "text", "text query", Budget::query, true,
    [] (GCorvelEntry *e) { g_free (g_corvel_entry_get_exec (e)); },
    [] (GKeyFile *k) {
      g_free (g_key_file_get_string (k, DE, G_KEY_FILE_DESKTOP_KEY_EXEC, NULL));
    } },
  { "list", "list query", Budget::query, true,
    [] (GCorvelEntry *e) {
      g_strfreev (g_corvel_entry_get_categories (e, NULL));
    },
    [] (GKeyFile *k) {
      g_strfreev (g_key_file_get_string_list (
          k, DE, G_KEY_FILE_DESKTOP_KEY_CATEGORIES, NULL, NULL));
    } },
  { "bool", "boolean query", Budget::query, true,
    [] (GCorvelEntry *e) { keep (g_corvel_entry_get_terminal (e)); },
    [] (GKeyFile *k) {
      keep (g_key_file_get_boolean (k, DE, G_KEY_FILE_DESKTOP_KEY_TERMINAL,
                                    NULL));
    } },
  { "translated", "translated query", Budget::query, true,
    [] (GCorvelEntry *e) {
      g_free (g_corvel_entry_get_locale_string (e, DE, "Name"));
    },
    [] (GKeyFile *k) {
      g_free (g_key_file_get_locale_string (k, DE, G_KEY_FILE_DESKTOP_KEY_NAME,
                                            NULL, NULL));
    } },
  { "app-cached", "application query, group cached", Budget::app_cached, true,
    [] (GCorvelEntry *e) { g_free (g_corvel_entry_get_sandboxing (e)); },
    [] (GKeyFile *k) {
      g_free (g_key_file_get_string (k, APP, "Sandboxing", NULL));
    } },
  // Without an application group the library probes every group name on
  // each query, as it promises; so does the raw side.
  { "app-absent", "application query, no application group", Budget::app_absent,
    false, [] (GCorvelEntry *e) { g_free (g_corvel_entry_get_sandboxing (e)); },
    [] (GKeyFile *k) {
      for (const char *g : tolvane_app_groups)
        if (g_key_file_has_group (k, g))
          break;
    } },
};

const Who query_contenders[2] = { Who::library, Who::raw };

std::string
query_name (const QueryFamily &q, const Contender &c)
{
  return std::string ("query/") + q.name + "/" + c.name;
}

namespace
{
const std::string &
median_text (const std::vector<File> &files)
{
  // Sorting pointers leaves the caller's files in place and copies no text.
  std::vector<const File *> by_size;
  for (const File &f : files)
    by_size.push_back (&f);
  std::sort (by_size.begin (), by_size.end (),
             [] (const File *a, const File *b) {
               return a->text.size () < b->text.size ();
             });
  // With four files this takes index 2, the larger of the middle two; with five, index 2 is the
  // exact middle.
  return by_size[by_size.size () / 2]->text;
}
} // namespace

QueryFile::QueryFile (const std::string &text) : key_file_ (g_key_file_new ())
{
  g_key_file_load_from_data (key_file_, text.data (), text.size (),
                             G_KEY_FILE_NONE, NULL);
  // The key file must be loaded before this, since the entry is made from it.
  entry_ = g_corvel_entry_new_from_keyfile (key_file_);
}

QueryFile::~QueryFile ()
{
  // The constructor left one reference to each object here, and the deleted copy constructor keeps
  // a copy from dropping them again.
  g_corvel_entry_unref (entry_);
  g_key_file_unref (key_file_);
}

// The leading newline puts the group header on a line of its own even when the corpus text ends
// without one. If the text already has that group, GKeyFile merges the two and the later values
// win.
QueryInputs::QueryInputs (const std::vector<File> &files)
    : plain (median_text (files)),
      with_app (median_text (files) + "\n[" + APP +
                "]\nOrganizationName=org.example\n"
                "ApplicationName=App\nSandboxing=strict\n")
{
}

// The larger two sizes work out at about 400 bytes per group, as 102400 / 256 is 400. A size of 0
// bytes leaves each filler group with a single key.
const ScaleInput size_1k{ "size:1KiB", 1024, 3 },
    size_100k{ "size:100KiB", 100 * 1024, 256 },
    size_10m{ "size:10240KiB", 10240 * 1024, 26214 },
    groups_10{ "groups:10", 0, 10 }, groups_1000{ "groups:1000", 0, 1000 },
    groups_100k{ "groups:100000", 0, 100000 };
const ScaleInput *const scale_inputs[6] = { &size_1k,     &size_100k,
                                            &size_10m,    &groups_10,
                                            &groups_1000, &groups_100k };

std::string
sized_file (const ScaleInput &in)
{
  std::string text =
      std::string ("[Desktop Entry]\nType=Application\nName=Big\n"
                   "Name[de]=Gross\nExec=big %U\nTerminal=false\n"
                   "Categories=A;B;C;\n[") +
      APP + "]\nOrganizationName=org\nApplicationName=big\nSandboxing=strict\n";
  if (in.groups <= 2)
    return text;
  // The opening text already holds two of the groups, and the return above keeps this unsigned
  // subtraction from wrapping and the divisor from being 0. With 10 groups, 8 are filler.
  size_t per_group =
      in.bytes > text.size () ? (in.bytes - text.size ()) / (in.groups - 2) : 0;
  for (size_t g = 0; g < in.groups - 2; g++)
    {
      std::string header = "[Group " + std::to_string (g) + "]\n";
      text += header;
      // The header counts towards the group's share: of 400 bytes, "[Group 5]" and its newline
      // take 10 and leave 390 for keys.
      size_t target =
          text.size () +
          (per_group > header.size () ? per_group - header.size () : 0);
      // Lines are added whole, so a group can overshoot: for 390 bytes, Key0 to Key27 make 400.
      // The test for k == 0 gives a group one key even when its share is used up.
      for (int k = 0; text.size () < target || k == 0; k++)
        text +=
            "Key" + std::to_string (k) + "=value " + std::to_string (k) + "\n";
    }
  return text;
}

std::string
scale_name (ScaleWork w, const ScaleInput &in)
{
  // Indexed by the value of ScaleWork, so the order here must follow the enum.
  static const char *const names[] = { "construct", "construct-raw", "query" };
  return std::string ("scale/") + names[(int) w] + "/" + in.label;
}

// Only the first row sets a bound: at 0.90, a thread that does 100 scans a second alone must still
// do 90 beside the others.
const ThreadWorkload thread_workloads[5] = {
  { "separate-entries",
    "separate entries from paths",
    { Target::at_least, 0.90 },
    true,
    Who::library,
    Source::path,
    false },
  // Without file I/O, to tell the kernel's share from the rest.
  { "separate-buffers",
    "separate entries from buffers",
    { Target::report, 0 },
    true,
    Who::library,
    Source::buffer,
    false },
  { "separate-raw",
    "raw GKeyFiles from paths",
    { Target::report, 0 },
    true,
    Who::raw,
    Source::path,
    false },
  { "shared-entry-queries",
    "queries, one shared entry",
    { Target::report, 0 },
    false,
    Who::library,
    Source::buffer,
    false },
  // Every thread then writes the one atomic count.
  { "shared-entry-ref",
    "ref+queries+unref, one entry",
    { Target::report, 0 },
    false,
    Who::library,
    Source::buffer,
    true },
};

std::string
thread_name (const ThreadWorkload &t)
{
  return std::string ("threads/") + t.name;
}
