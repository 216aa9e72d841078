// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The full suite: the library against raw GKeyFile doing the same work and
// against GDesktopAppInfo, on the corpus and on synthetic files, by time,
// with threads and memory. Prints Google Benchmark's figures, then the
// table of ratios measured in the same run.
//
//   bench-entry [--ratios=FILE.json] [Google Benchmark flags]
#include "suite.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <set>

namespace
{
// Keeps each benchmark's figure as it is reported: the median when there
// are repetitions, else the single run.
class Collector : public benchmark::ConsoleReporter
{
public:
  Figures figures;

  void ReportRuns (const std::vector<Run> &runs) override
  {
    for (const Run &r : runs)
      {
        bool aggregate = r.run_type == Run::RT_Aggregate;
        if (aggregate && r.aggregate_name != "median")
          continue;
        std::string id = r.run_name.str ();
        if (!aggregate && medians_.count (id))
          continue;
        if (aggregate)
          medians_.insert (id);
        const std::string &name = r.run_name.function_name;
        if (r.run_name.threads.empty ())
          {
            double to_ns = 1e9 / benchmark::GetTimeUnitMultiplier (r.time_unit);
            figures.ns[name] = r.GetAdjustedRealTime () * to_ns;
            continue;
          }
        auto it = r.counters.find ("items_per_second");
        if (it != r.counters.end ())
          figures.per_thread[name][(int) r.threads] = it->second / r.threads;
      }
    ConsoleReporter::ReportRuns (runs);
  }

private:
  std::set<std::string> medians_;
};
} // namespace

int
main (int argc, char **argv)
{
  benchmark::Initialize (&argc, argv);
  const char *ratios = NULL;
  for (int i = 1; i < argc; i++)
    if (g_str_has_prefix (argv[i], "--ratios="))
      ratios = argv[i] + strlen ("--ratios=");
    else
      {
        fprintf (stderr, "bench-entry: unknown argument '%s'\n", argv[i]);
        return 2;
      }

  Corpus corpus;
  load_corpus (corpus);
  Holding holding{};
  for (const Contender &c : contenders)
    holding.of[(int) c.who] = { missing (), missing () };
  if (enough_files (corpus, scan_files, "memory probes"))
    for (const Contender &c : contenders)
      holding.of[(int) c.who] = measure_holding (c, corpus.files);

  register_suite (corpus);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks (&collector);
  benchmark::Shutdown ();

  Report report =
      suite_report (collector.figures, holding, corpus.files.size ());
  print_report (report);
  if (ratios != NULL && !write_report (report, ratios))
    return 1;
  return 0;
}
