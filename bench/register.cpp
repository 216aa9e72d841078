// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "suite.h"

#include <benchmark/benchmark.h>

namespace
{
using benchmark::RegisterBenchmark;
using benchmark::State;

void
register_scans (const Corpus &corpus)
{
  // A corpus that is too small registers nothing here; the figures then stay absent and their
  // report rows read "not run".
  if (!enough_files (corpus, scan_files, "scans"))
    return;
  // The bodies registered below run long after this function has returned, so whatever they
  // capture by reference has to live until the benchmarks are done.
  for (const SourceInfo &s : sources)
    for (const Contender &c : contenders)
      RegisterBenchmark (scan_name (s, c).c_str (), [&s, &c,
                                                     &corpus] (State &state) {
        // One iteration scans the whole corpus, so the time per iteration covers all its files;
        // suite_report divides it by the file count.
        for (auto _ : state)
          scan (c, corpus.files, s.source);
        state.SetItemsProcessed (state.iterations () * corpus.files.size ());
      })->Unit (benchmark::kMillisecond);
}

void
register_queries (const Corpus &corpus)
{
  if (!enough_files (corpus, query_files, "queries"))
    return;
  // Static because the benchmark bodies use it after this function returns. It is built once, from
  // the corpus of the first call, and only when there are enough files.
  static const QueryInputs inputs (corpus.files);
  for (const QueryFamily &q : query_families)
    for (Who who : query_contenders)
      RegisterBenchmark (query_name (q, contender (who)).c_str (),
                         [&q, who] (State &state) {
                           // The file is chosen outside the timed loop, so that only the query
                           // itself is measured.
                           const QueryFile &file = inputs.of (q);
                           for (auto _ : state)
                             file.ask (q, who);
                         });
}

void
register_scale ()
{
  static std::vector<std::string> texts;
  // All texts are added before the next loop takes references to them. Adding one later could
  // reallocate the vector and leave the registered bodies with dangling references.
  for (const ScaleInput *in : scale_inputs)
    texts.push_back (sized_file (*in));
  for (size_t i = 0; i < texts.size (); i++)
    {
      const std::string &text = texts[i];
      RegisterBenchmark (
          scale_name (ScaleWork::construct, *scale_inputs[i]).c_str (),
          [&text] (State &state) {
            for (auto _ : state)
              g_corvel_entry_unref (
                  g_corvel_entry_new_from_bytes (text.data (), text.size ()));
            state.SetBytesProcessed (state.iterations () * text.size ());
          })
          ->Unit (benchmark::kMicrosecond);
      RegisterBenchmark (
          scale_name (ScaleWork::construct_raw, *scale_inputs[i]).c_str (),
          [&text] (State &state) {
            for (auto _ : state)
              {
                // The baseline parses the same bytes into a fresh key file each time and frees it
                // inside the loop, as the construct workload does with its entry, so both sides
                // pay for teardown.
                GKeyFile *k = g_key_file_new ();
                g_key_file_load_from_data (k, text.data (), text.size (),
                                           G_KEY_FILE_NONE, NULL);
                g_key_file_unref (k);
              }
            state.SetBytesProcessed (state.iterations () * text.size ());
          })
          ->Unit (benchmark::kMicrosecond);
      RegisterBenchmark (
          scale_name (ScaleWork::queries, *scale_inputs[i]).c_str (),
          [&text] (State &state) {
            // Built before the loop and released after it, so that parsing does not count towards
            // the queries.
            GCorvelEntry *e =
                g_corvel_entry_new_from_bytes (text.data (), text.size ());
            for (auto _ : state)
              {
                // These five calls are one iteration, and the report's "5 queries" row shows their
                // total. Freeing the returned strings is part of the time; the terminal flag has
                // nothing to free, so keep() holds on to it.
                g_free (g_corvel_entry_get_exec (e));
                g_strfreev (g_corvel_entry_get_categories (e, NULL));
                keep (g_corvel_entry_get_terminal (e));
                g_free (g_corvel_entry_get_locale_string (
                    e, G_KEY_FILE_DESKTOP_GROUP, "Name"));
                g_free (g_corvel_entry_get_sandboxing (e));
              }
            g_corvel_entry_unref (e);
          });
    }
}

// The entry every thread of the shared workloads queries.
GCorvelEntry *
shared_entry ()
{
  static GCorvelEntry *entry = g_corvel_entry_new_from_bytes (
      "[Desktop Entry]\nExec=x\n[X-Application]\nSandboxing=strict\n",
      (gsize) -1);
  return entry;
}

void
shared_queries (State &state, bool ref)
{
  for (auto _ : state)
    {
      // With @ref, each iteration takes its own reference and drops it again, so the two variants
      // differ only by that pair of calls.
      GCorvelEntry *e =
          ref ? g_corvel_entry_ref (shared_entry ()) : shared_entry ();
      g_free (g_corvel_entry_get_exec (e));
      g_free (g_corvel_entry_get_sandboxing (e));
      if (ref)
        g_corvel_entry_unref (e);
    }
  state.SetItemsProcessed (state.iterations ());
}

void
register_threads (const Corpus &corpus)
{
  // The cores this process may run on, which taskset may have narrowed.
  int cores = (int) g_get_num_processors ();
  // Asked once before the loop, so a corpus that is too small is reported once and not for each
  // scanning workload.
  bool can_scan = enough_files (corpus, scan_files, "thread scans");
  for (const ThreadWorkload &t : thread_workloads)
    {
      if (t.scans && !can_scan)
        continue;
      auto *b = RegisterBenchmark (thread_name (t).c_str (), [&t, &corpus] (
                                                                 State &state) {
        if (!t.scans)
          return shared_queries (state, t.ref);
        for (auto _ : state)
          scan (contender (t.who), corpus.files, t.source);
        state.SetItemsProcessed (state.iterations () * corpus.files.size ());
      });
      // Doubles up to but not including the core count, which is then added by itself: 6 cores
      // give 1, 2, 4 and 6 threads, and a single core gives just 1. A one-thread run is thus
      // always there for add_threads to compare with.
      for (int n = 1; n < cores; n *= 2)
        b->Threads (n);
      // Rates are taken over wall time, since CPU time would hide the time threads spend waiting
      // for each other.
      b->Threads (cores)->UseRealTime ();
      if (t.scans)
        b->Unit (benchmark::kMillisecond);
    }
}
} // namespace

void
register_suite (const Corpus &corpus)
{
  register_scans (corpus);
  register_queries (corpus);
  register_scale ();
  // Creates the entry now, so that its construction does not fall into the timed loop of whichever
  // thread asks first.
  shared_entry ();
  register_threads (corpus);
}
