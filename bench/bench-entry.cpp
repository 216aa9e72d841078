// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The library against raw GKeyFile and GDesktopAppInfo, by time: scans on
// 1 to all threads, each query family, the heap per file held, files by
// size and group count, one entry shared by every thread; and the launcher
// library's scan of the corpus folder against the same by GLib alone and
// by GIO's g_app_info_get_all(). Rows are named
// WORK/CONTENDER[/ARGS] for compare.py, which sets two side by side:
//   compare.py benchmarksfiltered OUT.json /raw OUT.json /library
#include "common.h"

#include <malloc.h>

namespace
{
using benchmark::State;

const Corpus *corpus;
const ScanFolders *folders;

bool
skipped (State &state, size_t needed)
{
  const char *few = corpus->too_few (needed);
  if (few != NULL)
    state.SkipWithError (few);
  return few != NULL;
}

void
scan_corpus (State &state, const Contender *c, bool buffer)
{
  if (skipped (state, scan_files))
    return;
  for (auto _ : state)
    scan (*c, corpus->files, buffer);
  state.SetItemsProcessed (state.iterations () * corpus->files.size ());
}

void
ask (State &state, const Query *q, bool library)
{
  if (skipped (state, 1))
    return;
  static const QueryFile plain (corpus->files, false),
      app (corpus->files, true);
  for (auto _ : state)
    (q->with_app ? app : plain).ask (*q, library);
}

double
heap ()
{
  struct mallinfo2 m = mallinfo2 ();
  return (double) (m.uordblks + m.hblkhd);
}

// The heap that holding an entry for every file at once costs, per file.
void
hold (State &state, const Contender *c)
{
  if (skipped (state, scan_files))
    return;
  std::vector<void *> held (corpus->files.size ());
  double bytes = 0;
  for (auto _ : state)
    {
      bytes = -heap ();
      for (size_t i = 0; i < held.size (); i++)
        held[i] = c->load (corpus->files[i], false);
      bytes += heap ();
      state.PauseTiming ();
      for (void *entry : held)
        c->release (entry);
      state.ResumeTiming ();
    }
  state.counters["heap_per_file"] = bytes / (double) held.size ();
}

// About range(0) KiB in range(1) groups: the usual keys, an application
// group, then filler groups.
std::string
sized_file (const State &state)
{
  std::string text =
      std::string ("[Desktop Entry]\nType=Application\nName=Big\n"
                   "Name[de]=Gross\nExec=big %U\nTerminal=false\n"
                   "Categories=A;B;C;\n[") +
      APP + "]\nOrganizationName=org\nApplicationName=big\nSandboxing=strict\n";
  size_t bytes = state.range (0) * 1024, groups = state.range (1);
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
construct (State &state, const Contender *c)
{
  File f{ "", sized_file (state) };
  for (auto _ : state)
    c->release (c->load (f, true));
  state.SetBytesProcessed (state.iterations () * f.text.size ());
}

// Five queries of different families on one entry of that size.
void
five_queries (State &state)
{
  std::string text = sized_file (state);
  GCorvelEntry *e = g_corvel_entry_new_from_bytes (text.data (), text.size ());
  const Query *five[] = { &by_name (queries, "text"),
                          &by_name (queries, "list"),
                          &by_name (queries, "bool"),
                          &by_name (queries, "translated"),
                          &by_name (queries, "app-cached") };
  for (auto _ : state)
    for (const Query *q : five)
      q->library (e);
  g_corvel_entry_unref (e);
}

// Every thread queries one entry; with @ref each takes and drops a
// reference around its queries, so that all write the one atomic count.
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

// A launcher's scan of the corpus folder. Every row counts as items the
// files the launcher library's walk finds, so that their rates compare;
// entries and shown are what each loaded and would list. x_library is the
// row's time over the launcher library's, measured just before.
void
launcher_scan (State &state, const ScanContender *c)
{
  static double library_time;
  ScanTally found = library_launcher_scan (folders->argv.data ());
  if (found.files < scan_files)
    {
      state.SkipWithError ("too few files in the corpus folder: point "
                           "TOLVANE_CORPUS or meson's -Dcorpus at one");
      return;
    }
  ScanTally tally;
  gint64 start = g_get_monotonic_time ();
  for (auto _ : state)
    tally = c->scan (folders->argv.data ());
  double time =
      (double) (g_get_monotonic_time () - start) / (double) state.iterations ();
  bool library = strcmp (c->name, "library") == 0;
  if (library)
    library_time = time;
  else if (library_time > 0)
    state.counters["x_library"] = time / library_time;
  state.counters["entries"] = (double) tally.loaded;
  state.counters["shown"] = (double) tally.shown;
  state.SetItemsProcessed (state.iterations () * found.files);
}

// Sizes in KiB with the groups they come in, then group counts alone.
void
scale (benchmark::internal::Benchmark *b)
{
  b->ArgNames ({ "KiB", "groups" })->Unit (benchmark::kMicrosecond);
  for (int64_t kib : { 1, 100, 10240 })
    b->Args ({ kib, kib * 1024 / 400 + 3 });
  for (int64_t groups : { 10, 1000, 100000 })
    b->Args ({ 0, groups });
}

// The rows on 1 to all threads.
benchmark::internal::Benchmark *
threaded (benchmark::internal::Benchmark *b)
{
  return b->ThreadRange (1, g_get_num_processors ())->UseRealTime ();
}
} // namespace

int
main (int argc, char **argv)
{
  benchmark::Initialize (&argc, argv);
  if (benchmark::ReportUnrecognizedArguments (argc, argv))
    return 2;
  // Before anything asks GLib for an XDG folder, which it reads once.
  ScanFolders xdg (corpus_source ());
  folders = &xdg;
  Corpus files;
  corpus = &files;
  using benchmark::RegisterBenchmark;
  RegisterBenchmark ("five-queries/library", five_queries)->Apply (scale);
  for (bool ref : { false, true })
    threaded (RegisterBenchmark (ref ? "shared-entry-ref/library"
                                     : "shared-entry/library",
                                 shared_entry, ref));
  for (const Contender &c : contenders)
    {
      std::string name = std::string ("/") + c.name;
      for (bool buffer : { false, true })
        threaded (RegisterBenchmark (
                      ((buffer ? "scan-buffer" : "scan-path") + name).c_str (),
                      scan_corpus, &c, buffer))
            ->Unit (benchmark::kMillisecond);
      RegisterBenchmark (("hold" + name).c_str (), hold, &c)
          ->Unit (benchmark::kMillisecond);
      if (strcmp (c.name, "gio") != 0)
        RegisterBenchmark (("construct" + name).c_str (), construct, &c)
            ->Apply (scale);
    }
  for (const Query &q : queries)
    for (bool library : { true, false })
      RegisterBenchmark (
          (std::string ("query-") + q.name + (library ? "/library" : "/raw"))
              .c_str (),
          ask, &q, library);
  for (const ScanContender &c : scan_contenders)
    RegisterBenchmark ((std::string ("launcher-scan/") + c.name).c_str (),
                       launcher_scan, &c)
        ->Unit (benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks ();
  benchmark::Shutdown ();
  return 0;
}
