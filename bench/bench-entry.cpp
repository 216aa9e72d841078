// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The library against raw GKeyFile and GDesktopAppInfo by time, under
// Google Benchmark: launcher scans of the corpus on 1 to all threads, one
// query of each family, files by size and group count, one entry shared by
// every thread, and the heap that holding every file costs.
//
// Rows are named WORK/CONTENDER[/ARGS], so that Google Benchmark's
// compare.py sets any two contenders side by side:
//   compare.py benchmarksfiltered OUT.json /raw OUT.json /library
#include "common.h"

#include "app-groups.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>

namespace
{
using benchmark::State;

const Corpus *corpus;

bool
skipped (State &state, size_t needed)
{
  if (corpus->files.size () >= needed)
    return false;
  state.SkipWithError ("too few accepted files: point TOLVANE_CORPUS or "
                       "meson's -Dcorpus at a folder of desktop entries");
  return true;
}

void
scan_files_of (State &state, const Contender *c, Source source)
{
  if (skipped (state, scan_files))
    return;
  for (auto _ : state)
    scan (*c, corpus->files, source);
  state.SetItemsProcessed (state.iterations () * corpus->files.size ());
}

void
ask (State &state, const Query *q, bool library)
{
  if (skipped (state, 1))
    return;
  static const QueryFile plain (corpus->files, false),
      app (corpus->files, true);
  const QueryFile &file = q->with_app ? app : plain;
  for (auto _ : state)
    file.ask (*q, library);
}

double
heap_bytes ()
{
  struct mallinfo2 m = mallinfo2 ();
  return (double) (m.uordblks + m.hblkhd);
}

// The heap that holding an entry for every file at once costs.
void
hold (State &state, const Contender *c)
{
  if (skipped (state, scan_files))
    return;
  std::vector<void *> held (corpus->files.size ());
  double bytes = 0;
  for (auto _ : state)
    {
      double before = heap_bytes ();
      for (size_t i = 0; i < held.size (); i++)
        held[i] = c->load (corpus->files[i], Source::path);
      bytes = heap_bytes () - before;
      state.PauseTiming ();
      for (void *entry : held)
        c->release (entry);
      state.ResumeTiming ();
    }
  state.counters["heap_per_file"] = bytes / (double) held.size ();
}

// About range(0) KiB of text in range(1) groups: the usual keys with a
// translation, an application group, then filler groups.
const std::string &
sized_file (State &state)
{
  static std::map<std::pair<int64_t, int64_t>, std::string> made;
  size_t bytes = state.range (0) * 1024, groups = state.range (1);
  std::string &text = made[{ state.range (0), state.range (1) }];
  if (!text.empty ())
    return text;
  text = std::string ("[Desktop Entry]\nType=Application\nName=Big\n"
                      "Name[de]=Gross\nExec=big %U\nTerminal=false\n"
                      "Categories=A;B;C;\n[") +
         tolvane_app_groups[0] +
         "]\nOrganizationName=org\nApplicationName=big\n"
         "Sandboxing=strict\n";
  size_t per_group = bytes > text.size () && groups > 2
                         ? (bytes - text.size ()) / (groups - 2)
                         : 0;
  for (size_t g = 2; g < groups; g++)
    {
      size_t end = text.size () + per_group;
      text += "[Group " + std::to_string (g) + "]\n";
      for (int k = 0; k == 0 || text.size () < end; k++)
        text += "Key" + std::to_string (k) + "=value\n";
    }
  return text;
}

void
construct (State &state, bool library)
{
  const std::string &text = sized_file (state);
  for (auto _ : state)
    if (library)
      g_corvel_entry_unref (
          g_corvel_entry_new_from_bytes (text.data (), text.size ()));
    else
      {
        GKeyFile *k = g_key_file_new ();
        g_key_file_load_from_data (k, text.data (), text.size (),
                                   G_KEY_FILE_NONE, NULL);
        g_key_file_unref (k);
      }
  state.SetBytesProcessed (state.iterations () * text.size ());
}

// Five queries of different families on one entry of that size.
void
five_queries (State &state)
{
  const std::string &text = sized_file (state);
  GCorvelEntry *e = g_corvel_entry_new_from_bytes (text.data (), text.size ());
  for (auto _ : state)
    {
      g_free (g_corvel_entry_get_exec (e));
      g_strfreev (g_corvel_entry_get_categories (e, NULL));
      keep (g_corvel_entry_get_terminal (e));
      g_free (g_corvel_entry_get_locale_string (e, G_KEY_FILE_DESKTOP_GROUP,
                                                "Name"));
      g_free (g_corvel_entry_get_sandboxing (e));
    }
  g_corvel_entry_unref (e);
}

// Every thread queries one entry; with @ref each takes and drops a
// reference around its queries, so all write the one atomic count.
void
shared_entry (State &state, bool ref)
{
  static GCorvelEntry *entry = g_corvel_entry_new_from_bytes (
      "[Desktop Entry]\nExec=x\n[X-Application]\nSandboxing=strict\n", -1);
  for (auto _ : state)
    {
      GCorvelEntry *e = ref ? g_corvel_entry_ref (entry) : entry;
      g_free (g_corvel_entry_get_exec (e));
      g_free (g_corvel_entry_get_sandboxing (e));
      if (ref)
        g_corvel_entry_unref (e);
    }
  state.SetItemsProcessed (state.iterations ());
}

// Sizes in KiB with the groups they come in, then group counts alone.
void
scale_args (benchmark::internal::Benchmark *b)
{
  b->ArgNames ({ "KiB", "groups" })
      ->Args ({ 1, 3 })
      ->Args ({ 100, 256 })
      ->Args ({ 10240, 26214 })
      ->Args ({ 0, 10 })
      ->Args ({ 0, 1000 })
      ->Args ({ 0, 100000 })
      ->Unit (benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE (construct, library, true)
    ->Name ("construct/library")
    ->Apply (scale_args);
BENCHMARK_CAPTURE (construct, raw, false)
    ->Name ("construct/raw")
    ->Apply (scale_args);
BENCHMARK (five_queries)->Name ("five-queries/library")->Apply (scale_args);
BENCHMARK_CAPTURE (shared_entry, queries, false)
    ->Name ("shared-entry/library")
    ->ThreadRange (1, g_get_num_processors ())
    ->UseRealTime ();
BENCHMARK_CAPTURE (shared_entry, ref, true)
    ->Name ("shared-entry-ref/library")
    ->ThreadRange (1, g_get_num_processors ())
    ->UseRealTime ();
} // namespace

int
main (int argc, char **argv)
{
  benchmark::Initialize (&argc, argv);
  if (benchmark::ReportUnrecognizedArguments (argc, argv))
    return 2;
  Corpus files;
  corpus = &files;
  for (const Contender &c : contenders)
    {
      for (Source s : { Source::path, Source::buffer })
        benchmark::RegisterBenchmark ((std::string ("scan-") +
                                       (s == Source::path ? "path" : "buffer") +
                                       "/" + c.name)
                                          .c_str (),
                                      scan_files_of, &c, s)
            ->ThreadRange (1, g_get_num_processors ())
            ->UseRealTime ()
            ->Unit (benchmark::kMillisecond);
      benchmark::RegisterBenchmark ((std::string ("hold/") + c.name).c_str (),
                                    hold, &c)
          ->Unit (benchmark::kMillisecond);
    }
  for (const Query &q : queries)
    for (bool library : { true, false })
      benchmark::RegisterBenchmark (
          (std::string ("query-") + q.name + (library ? "/library" : "/raw"))
              .c_str (),
          ask, &q, library);
  benchmark::RunSpecifiedBenchmarks ();
  benchmark::Shutdown ();
  return 0;
}
