// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The performance gate: instructions counted under callgrind, which do not
// wander from run to run as times do on a shared machine, for the launcher
// scans and one query of each family, by the library and by raw GKeyFile
// doing the same work. Fails when a ratio passes its limit.
//
//   valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no
//     --callgrind-out-file=DIR/section
//     bench-count --dumps=DIR/section [--json=FILE] [--callgrind=WHO]
//
// Each counted section is one callgrind dump, DIR/section.N, whose trigger
// line names it; callgrind_annotate shows where its instructions go.
// --callgrind=WHO counts only the work of WHO (library, raw or gio), with
// no verdict.
#include "workloads.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace
{
// The library's count over raw GKeyFile's, at the most.
const struct
{
  Budget budget;
  double ratio;
} limits[] = {
  { Budget::scan, 1.01 },
  { Budget::query, 1.02 },
  { Budget::app_cached, 1.05 },
  { Budget::app_absent, 1.20 },
};

Target
limit_of (Budget budget)
{
  for (const auto &l : limits)
    if (l.budget == budget)
      return { Target::at_most, l.ratio };
  g_assert_not_reached ();
}

// Enough queries per count for the loop's own cost to vanish in rounding.
const int queries_per_count = 1000;

// A piece of work to count, made ready before any counting starts.
struct Section
{
  std::string name;
  std::function<void ()> work;
};

// Every section is made, and first-use costs are paid, before the first
// count, so that nothing is allocated between two counts: the allocator
// then hands the library and raw GKeyFile the same blocks, and the string
// functions, whose cost depends on alignment, cost both the same.
std::vector<Section>
plan (const Corpus &corpus, const QueryInputs *inputs, const Contender *only)
{
  std::vector<Section> sections;
  auto counted = [only] (const Contender &c) { return !only || only == &c; };
  if (enough_files (corpus, scan_files, "scans"))
    for (const SourceInfo &s : sources)
      for (const Contender &c : contenders)
        if (counted (c))
          sections.push_back ({ scan_name (s, c), [&corpus, &s, &c] {
                                 scan (c, corpus.files, s.source);
                               } });
  for (const QueryFamily &q : query_families)
    for (Who who : query_contenders)
      if (inputs != NULL && counted (contender (who)))
        {
          const QueryFile &file = inputs->of (q);
          file.ask (q, who);
          sections.push_back (
              { query_name (q, contender (who)), [&file, &q, who] {
                 for (int i = 0; i < queries_per_count; i++)
                   file.ask (q, who);
               } });
        }
  return sections;
}

// Counts each section into its own callgrind dump, numbered from 1.
void
count (const std::vector<Section> &sections)
{
  for (const Section &s : sections)
    {
      CALLGRIND_TOGGLE_COLLECT;
      s.work ();
      CALLGRIND_TOGGLE_COLLECT;
      CALLGRIND_DUMP_STATS_AT (s.name.c_str ());
    }
}

// The count of every section, by name, from callgrind's dumps; false when
// one cannot be read.
bool
read_counts (const std::string &dumps, const std::vector<Section> &sections,
             std::map<std::string, double> &counts)
{
  for (size_t i = 0; i < sections.size (); i++)
    {
      std::string path = dumps + "." + std::to_string (i + 1);
      g_autofree gchar *text = NULL;
      const char *total = NULL;
      if (g_file_get_contents (path.c_str (), &text, NULL, NULL))
        total = strstr (text, "\nsummary: ");
      if (total == NULL)
        {
          fprintf (stderr, "bench-count: no count in %s\n", path.c_str ());
          return false;
        }
      counts[sections[i].name] =
          g_ascii_strtod (total + strlen ("\nsummary: "), NULL);
    }
  return true;
}

// The gate's rows: each ratio against its limit, and the scans against
// GDesktopAppInfo as a figure to read.
Report
gate_report (const std::map<std::string, double> &counts, size_t files)
{
  Report r{ "instructions", {}, counts, files };
  const Contender &lib = contender (Who::library), &raw = contender (Who::raw);
  for (const SourceInfo &s : sources)
    {
      std::string what =
          std::string ("launcher scan from ") + s.label + ", per file";
      auto per_file = [&] (const Contender &c) {
        return figure_of (counts, scan_name (s, c)) / (double) files;
      };
      for (Who who : { Who::raw, Who::gio })
        r.rows.push_back ({ what, per_file (lib), "", contender (who).label,
                            per_file (contender (who)),
                            who == Who::raw ? limit_of (Budget::scan)
                                            : Target{ Target::report, 0 } });
    }
  for (const QueryFamily &q : query_families)
    {
      auto per_query = [&] (const Contender &c) {
        return figure_of (counts, query_name (q, c)) / queries_per_count;
      };
      r.rows.push_back ({ q.label, per_query (lib), "", raw.label,
                          per_query (raw), limit_of (q.budget) });
    }
  return r;
}
} // namespace

int
main (int argc, char **argv)
{
  const char *dumps = NULL, *json = NULL;
  const Contender *only = NULL;
  for (int i = 1; i < argc; i++)
    if (g_str_has_prefix (argv[i], "--dumps="))
      dumps = argv[i] + strlen ("--dumps=");
    else if (g_str_has_prefix (argv[i], "--json="))
      json = argv[i] + strlen ("--json=");
    else if (g_str_has_prefix (argv[i], "--callgrind="))
      {
        only = contender_named (argv[i] + strlen ("--callgrind="));
        if (only == NULL)
          return 2;
      }
    else
      {
        fprintf (stderr, "bench-count: unknown argument '%s'\n", argv[i]);
        return 2;
      }
  if (!RUNNING_ON_VALGRIND || dumps == NULL)
    {
      fprintf (stderr, "bench-count: run it under valgrind --tool=callgrind "
                       "--instr-atstart=no --collect-atstart=no "
                       "--callgrind-out-file=DUMPS with --dumps=DUMPS\n");
      return 2;
    }

  Corpus corpus;
  load_corpus (corpus); // every contender reads every file once, uncounted
  std::optional<QueryInputs> inputs;
  if (enough_files (corpus, query_files, "queries"))
    inputs.emplace (corpus.files);
  std::vector<Section> sections = plan (corpus, inputs ? &*inputs : NULL, only);
  CALLGRIND_START_INSTRUMENTATION;
  count (sections);
  CALLGRIND_STOP_INSTRUMENTATION;

  std::map<std::string, double> counts;
  if (!read_counts (dumps, sections, counts))
    return 1;
  Report report = gate_report (counts, corpus.files.size ());
  print_report (report);
  if (json != NULL && !write_report (report, json))
    return 1;
  if (only != NULL)
    return 0;

  int gated = 0, missed = 0, not_run = 0;
  for (const Row &row : report.rows)
    if (row.target.kind != Target::report)
      {
        gated++;
        missed += row.verdict () == Verdict::missed;
        not_run += row.verdict () == Verdict::not_run;
      }
  if (missed > 0)
    printf ("gate: FAILED, %d of %d ratios past their limits\n", missed, gated);
  if (not_run > 0)
    printf ("gate: FAILED, %d of %d ratios not measured\n", not_run, gated);
  if (missed + not_run > 0)
    return 1;
  printf ("gate: passed, all %d ratios within their limits\n", gated);
  return 0;
}
