// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Benchmarks: the library against raw GKeyFile doing the same work, and
// against GDesktopAppInfo, on the real-world corpus and on synthetic
// files. Prints Google Benchmark's figures, then a table of ratios measured
// in the same run.
//
//   bench-entry [benchmark flags]         run everything
//   bench-entry --callgrind=WHO [--buffers]
//                                         one launcher scan by WHO (library,
//                                         raw, gio) inside measured_scan(),
//                                         for valgrind --toggle-collect
//   bench-entry --callgrind-query=FAMILY/WHO
//                                         1000 queries of one family by WHO
//                                         (library, raw) inside
//                                         measured_queries()
#include "tolvane-glib.h"

#include "../tests/corpus.h"

#include <benchmark/benchmark.h>
#include <gio/gdesktopappinfo.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glib/gstdio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct File
{
  std::string path, text;
};
std::vector<File> files; // accepted by every contender

const char *const DE = "Desktop Entry";

// ---- The launcher's questions, asked three ways -------------------------

void
ask_library (GCorvelEntry *e)
{
  gsize n;
  g_free (g_corvel_entry_get_app_type (e));
  g_free (g_corvel_entry_get_locale_string (e, DE, "Name"));
  g_free (g_corvel_entry_get_icon (e));
  g_free (g_corvel_entry_get_exec (e));
  g_free (g_corvel_entry_get_try_exec (e));
  benchmark::DoNotOptimize (g_corvel_entry_get_no_display (e));
  benchmark::DoNotOptimize (g_corvel_entry_get_hidden (e));
  g_strfreev (g_corvel_entry_get_only_show_in (e, &n));
  g_strfreev (g_corvel_entry_get_not_show_in (e, &n));
  g_strfreev (g_corvel_entry_get_categories (e, &n));
  g_strfreev (g_corvel_entry_get_mime_type (e, &n));
  benchmark::DoNotOptimize (g_corvel_entry_get_terminal (e));
  benchmark::DoNotOptimize (g_corvel_entry_get_startup_notify (e));
  g_free (g_corvel_entry_get_application_id (e));
}

void
ask_raw (GKeyFile *kf)
{
  gsize n;
  g_free (g_key_file_get_string (kf, DE, "Type", NULL));
  g_free (g_key_file_get_locale_string (kf, DE, "Name", NULL, NULL));
  g_free (g_key_file_get_string (kf, DE, "Icon", NULL));
  g_free (g_key_file_get_string (kf, DE, "Exec", NULL));
  g_free (g_key_file_get_string (kf, DE, "TryExec", NULL));
  benchmark::DoNotOptimize (g_key_file_get_boolean (kf, DE, "NoDisplay", NULL));
  benchmark::DoNotOptimize (g_key_file_get_boolean (kf, DE, "Hidden", NULL));
  g_strfreev (g_key_file_get_string_list (kf, DE, "OnlyShowIn", &n, NULL));
  g_strfreev (g_key_file_get_string_list (kf, DE, "NotShowIn", &n, NULL));
  g_strfreev (g_key_file_get_string_list (kf, DE, "Categories", &n, NULL));
  g_strfreev (g_key_file_get_string_list (kf, DE, "MimeType", &n, NULL));
  benchmark::DoNotOptimize (g_key_file_get_boolean (kf, DE, "Terminal", NULL));
  benchmark::DoNotOptimize (
      g_key_file_get_boolean (kf, DE, "StartupNotify", NULL));
  const char *group = NULL;
  for (const char *g : { "X-Application", "X-Tarnhold", "Tarnhold" })
    if (g_key_file_has_group (kf, g))
      {
        group = g;
        break;
      }
  if (group != NULL)
    {
      g_autofree gchar *name =
          g_key_file_get_string (kf, group, "ApplicationName", NULL);
      g_autofree gchar *org =
          g_key_file_get_string (kf, group, "OrganizationName", NULL);
      if (name && org)
        g_free (g_strconcat (org, ".", name, NULL));
    }
}

void
ask_gio (GDesktopAppInfo *info)
{
  GAppInfo *app = G_APP_INFO (info);
  g_free (g_desktop_app_info_get_string (info, "Type"));
  benchmark::DoNotOptimize (g_app_info_get_name (app));
  g_free (g_desktop_app_info_get_string (info, "Icon"));
  benchmark::DoNotOptimize (g_app_info_get_commandline (app));
  g_free (g_desktop_app_info_get_string (info, "TryExec"));
  benchmark::DoNotOptimize (g_desktop_app_info_get_nodisplay (info));
  benchmark::DoNotOptimize (g_desktop_app_info_get_is_hidden (info));
  g_strfreev (g_desktop_app_info_get_string_list (info, "OnlyShowIn", NULL));
  g_strfreev (g_desktop_app_info_get_string_list (info, "NotShowIn", NULL));
  benchmark::DoNotOptimize (g_desktop_app_info_get_categories (info));
  benchmark::DoNotOptimize (g_app_info_get_supported_types (app));
  benchmark::DoNotOptimize (g_desktop_app_info_get_boolean (info, "Terminal"));
  benchmark::DoNotOptimize (
      g_desktop_app_info_get_boolean (info, "StartupNotify"));
}

// One launcher scan over every accepted file.
void
scan_library (bool buffers)
{
  for (const File &f : files)
    {
      GCorvelEntry *e =
          buffers
              ? g_corvel_entry_new_from_bytes (f.text.data (), f.text.size ())
              : g_corvel_entry_new_from_filename (f.path.c_str ());
      ask_library (e);
      g_corvel_entry_unref (e);
    }
}

void
scan_raw (bool buffers)
{
  for (const File &f : files)
    {
      GKeyFile *kf = g_key_file_new ();
      if (buffers)
        g_key_file_load_from_data (kf, f.text.data (), f.text.size (),
                                   G_KEY_FILE_NONE, NULL);
      else
        g_key_file_load_from_file (kf, f.path.c_str (), G_KEY_FILE_NONE, NULL);
      ask_raw (kf);
      g_key_file_unref (kf);
    }
}

GDesktopAppInfo *
gio_load (const File &f, bool buffers)
{
  if (!buffers)
    return g_desktop_app_info_new_from_filename (f.path.c_str ());
  g_autoptr (GKeyFile) kf = g_key_file_new ();
  if (!g_key_file_load_from_data (kf, f.text.data (), f.text.size (),
                                  G_KEY_FILE_NONE, NULL))
    return NULL;
  return g_desktop_app_info_new_from_keyfile (kf);
}

void
scan_gio (bool buffers)
{
  for (const File &f : files)
    {
      GDesktopAppInfo *info = gio_load (f, buffers);
      ask_gio (info);
      g_object_unref (info);
    }
}

// One scan by "library", "raw" or "gio".
void
scan (const char *who, bool buffers)
{
  if (strcmp (who, "library") == 0)
    scan_library (buffers);
  else if (strcmp (who, "raw") == 0)
    scan_raw (buffers);
  else
    scan_gio (buffers);
}

// ---- Set-up: corpus, stub programs, locale ------------------------------

std::string
read_file (const std::string &path)
{
  gchar *text = NULL;
  gsize size = 0;
  if (!g_file_get_contents (path.c_str (), &text, &size, NULL))
    return "";
  std::string out (text, size);
  g_free (text);
  return out;
}

// GDesktopAppInfo refuses entries whose TryExec or Exec program is not on
// PATH: give it a private PATH where every such program exists.
void
make_stub_path (const std::vector<std::string> &paths)
{
  gchar *dir = g_dir_make_tmp ("tolvane-bench-path-XXXXXX", NULL);
  for (const std::string &path : paths)
    {
      g_autoptr (GKeyFile) kf = g_key_file_new ();
      if (!g_key_file_load_from_file (kf, path.c_str (), G_KEY_FILE_NONE, NULL))
        continue;
      std::vector<std::string> programs;
      if (gchar *t = g_key_file_get_string (kf, DE, "TryExec", NULL))
        programs.emplace_back (t), g_free (t);
      if (gchar *x = g_key_file_get_string (kf, DE, "Exec", NULL))
        {
          gchar **argv = NULL;
          if (g_shell_parse_argv (x, NULL, &argv, NULL))
            programs.emplace_back (argv[0]);
          g_strfreev (argv);
          g_free (x);
        }
      for (const std::string &p : programs)
        {
          if (p.find ('/') != std::string::npos)
            continue;
          g_autofree gchar *stub = g_build_filename (dir, p.c_str (), NULL);
          g_file_set_contents (stub, "#!/bin/sh\n", -1, NULL);
          g_chmod (stub, 0755);
        }
    }
  g_setenv ("PATH", dir, TRUE);
  g_free (dir);
}

void
set_up (const std::string &corpus)
{
  // Translated lookups are a large share of the real cost.
  g_setenv ("LANG", "de_DE.UTF-8", TRUE);
  g_unsetenv ("LANGUAGE");
  g_unsetenv ("LC_ALL");
  g_unsetenv ("LC_MESSAGES");

  std::vector<std::string> paths = corpus_paths (corpus);
  make_stub_path (paths);
  size_t rejected = 0;
  for (const std::string &path : paths)
    {
      File f{ path, read_file (path) };
      GCorvelEntry *e = g_corvel_entry_new_from_filename (path.c_str ());
      GDesktopAppInfo *a = g_desktop_app_info_new_from_filename (path.c_str ());
      GDesktopAppInfo *b = gio_load (f, true);
      if (e && a && b)
        files.push_back (f);
      else
        rejected++;
      g_corvel_entry_unref (e);
      g_clear_object (&a);
      g_clear_object (&b);
    }
  fprintf (stderr,
           "corpus: %zu files accepted by every contender, %zu left out\n",
           files.size (), rejected);
}

// ---- Workloads 1 and 2 ---------------------------------------------------

void
register_scans ()
{
  for (bool buffers : { false, true })
    for (const char *who : { "library", "raw", "gio" })
      {
        std::string name =
            std::string ("scan/") + (buffers ? "buffer/" : "path/") + who;
        benchmark::RegisterBenchmark (name.c_str (), [=] (benchmark::State
                                                              &state) {
          for (auto _ : state)
            scan (who, buffers);
          state.SetItemsProcessed (state.iterations () * files.size ());
        })->Unit (benchmark::kMillisecond);
      }
}

// ---- Workload 3: one query of each family on one loaded entry ------------

// A median-sized corpus file, without and with an application group.
std::string plain_text, typical;

void
prepare_query_inputs ()
{
  std::vector<const File *> by_size;
  for (const File &f : files)
    by_size.push_back (&f);
  std::sort (by_size.begin (), by_size.end (),
             [] (const File *a, const File *b) {
               return a->text.size () < b->text.size ();
             });
  plain_text = by_size[by_size.size () / 2]->text;
  typical = plain_text + "\n[X-Application]\nOrganizationName=org.example\n"
                         "ApplicationName=App\nSandboxing=strict\n";
}

struct Query
{
  const char *family;
  bool with_app; // query the entry that has an application group
  void (*library) (GCorvelEntry *);
  void (*raw) (GKeyFile *);
};
const Query queries[] = {
  { "text", true,
    [] (GCorvelEntry *e) { g_free (g_corvel_entry_get_exec (e)); },
    [] (GKeyFile *k) {
      g_free (g_key_file_get_string (k, DE, "Exec", NULL));
    } },
  { "list", true,
    [] (GCorvelEntry *e) {
      g_strfreev (g_corvel_entry_get_categories (e, NULL));
    },
    [] (GKeyFile *k) {
      g_strfreev (g_key_file_get_string_list (k, DE, "Categories", NULL, NULL));
    } },
  { "bool", true,
    [] (GCorvelEntry *e) {
      benchmark::DoNotOptimize (g_corvel_entry_get_terminal (e));
    },
    [] (GKeyFile *k) {
      benchmark::DoNotOptimize (
          g_key_file_get_boolean (k, DE, "Terminal", NULL));
    } },
  { "translated", true,
    [] (GCorvelEntry *e) {
      g_free (g_corvel_entry_get_locale_string (e, DE, "Name"));
    },
    [] (GKeyFile *k) {
      g_free (g_key_file_get_locale_string (k, DE, "Name", NULL, NULL));
    } },
  { "app-cached", true,
    [] (GCorvelEntry *e) { g_free (g_corvel_entry_get_sandboxing (e)); },
    [] (GKeyFile *k) {
      g_free (g_key_file_get_string (k, "X-Application", "Sandboxing", NULL));
    } },
  // Without an application group the library probes the three names on
  // every query; the raw side makes the same three probes.
  { "app-absent", false,
    [] (GCorvelEntry *e) { g_free (g_corvel_entry_get_sandboxing (e)); },
    [] (GKeyFile *k) {
      for (const char *g : { "X-Application", "X-Tarnhold", "Tarnhold" })
        if (g_key_file_has_group (k, g))
          break;
    } },
};

void
register_queries ()
{
  for (const Query &q : queries)
    {
      const std::string &text = q.with_app ? typical : plain_text;
      benchmark::RegisterBenchmark (
          (std::string ("query/") + q.family + "/library").c_str (),
          [&q, &text] (benchmark::State &state) {
            GCorvelEntry *e =
                g_corvel_entry_new_from_bytes (text.data (), text.size ());
            for (auto _ : state)
              q.library (e);
            g_corvel_entry_unref (e);
          });
      benchmark::RegisterBenchmark (
          (std::string ("query/") + q.family + "/raw").c_str (),
          [&q, &text] (benchmark::State &state) {
            GKeyFile *k = g_key_file_new ();
            g_key_file_load_from_data (k, text.data (), text.size (),
                                       G_KEY_FILE_NONE, NULL);
            for (auto _ : state)
              q.raw (k);
            g_key_file_unref (k);
          });
    }
}

// ---- Workload 4: scale ----------------------------------------------------

// About @bytes of text: a "Desktop Entry" group with the usual keys and
// translations, then filler groups.
std::string
sized_file (size_t bytes, size_t groups)
{
  std::string text =
      "[Desktop Entry]\nType=Application\nName=Big\nName[de]=Gross\n"
      "Exec=big %U\nTerminal=false\nCategories=A;B;C;\n"
      "[X-Application]\nOrganizationName=org\nApplicationName=big\n"
      "Sandboxing=strict\n";
  if (groups > 2)
    {
      size_t per_group =
          bytes > text.size () ? (bytes - text.size ()) / (groups - 2) : 0;
      for (size_t g = 0; g < groups - 2; g++)
        {
          std::string header = "[Group " + std::to_string (g) + "]\n";
          text += header;
          size_t target =
              text.size () +
              (per_group > header.size () ? per_group - header.size () : 0);
          for (int k = 0; text.size () < target || k == 0; k++)
            text += "Key" + std::to_string (k) + "=value " +
                    std::to_string (k) + "\n";
        }
    }
  return text;
}

void
register_scale ()
{
  struct Input
  {
    std::string label;
    std::string text;
  };
  static std::vector<Input> inputs;
  for (size_t kib : { 1, 100, 10 * 1024 })
    inputs.push_back (
        { "size:" + std::to_string (kib) + "KiB",
          sized_file (kib * 1024, std::max<size_t> (3, kib * 1024 / 400)) });
  for (size_t groups : { 10, 1000, 100000 })
    inputs.push_back (
        { "groups:" + std::to_string (groups), sized_file (0, groups) });

  for (const Input &in : inputs)
    {
      benchmark::RegisterBenchmark (
          ("scale/construct/" + in.label).c_str (),
          [&in] (benchmark::State &state) {
            for (auto _ : state)
              g_corvel_entry_unref (g_corvel_entry_new_from_bytes (
                  in.text.data (), in.text.size ()));
            state.SetBytesProcessed (state.iterations () * in.text.size ());
          })
          ->Unit (benchmark::kMicrosecond);
      benchmark::RegisterBenchmark (
          ("scale/construct-raw/" + in.label).c_str (),
          [&in] (benchmark::State &state) {
            for (auto _ : state)
              {
                GKeyFile *k = g_key_file_new ();
                g_key_file_load_from_data (k, in.text.data (), in.text.size (),
                                           G_KEY_FILE_NONE, NULL);
                g_key_file_unref (k);
              }
            state.SetBytesProcessed (state.iterations () * in.text.size ());
          })
          ->Unit (benchmark::kMicrosecond);
      benchmark::RegisterBenchmark (
          ("scale/query/" + in.label).c_str (),
          [&in] (benchmark::State &state) {
            GCorvelEntry *e = g_corvel_entry_new_from_bytes (in.text.data (),
                                                             in.text.size ());
            for (auto _ : state)
              {
                g_free (g_corvel_entry_get_exec (e));
                g_strfreev (g_corvel_entry_get_categories (e, NULL));
                benchmark::DoNotOptimize (g_corvel_entry_get_terminal (e));
                g_free (g_corvel_entry_get_locale_string (e, DE, "Name"));
                g_free (g_corvel_entry_get_sandboxing (e));
              }
            g_corvel_entry_unref (e);
          });
    }
}

// ---- Workload 5: threads ---------------------------------------------------

GCorvelEntry *shared_entry;

void
register_threads ()
{
  std::vector<int> counts;
  int cores = (int) std::thread::hardware_concurrency ();
  for (int n = 1; n < cores; n *= 2)
    counts.push_back (n);
  counts.push_back (std::max (cores, 1));

  // Separate entries from paths, from buffers (without file I/O, to tell
  // the kernel's share from the rest), and raw GKeyFile for comparison.
  struct Scan
  {
    const char *name, *who;
    bool buffers;
  };
  static const Scan scans[] = {
    { "threads/separate-entries", "library", false },
    { "threads/separate-buffers", "library", true },
    { "threads/separate-raw", "raw", false },
  };
  std::vector<benchmark::internal::Benchmark *> separate;
  for (const Scan &sc : scans)
    separate.push_back (
        benchmark::RegisterBenchmark (sc.name, [&sc] (benchmark::State &state) {
          for (auto _ : state)
            scan (sc.who, sc.buffers);
          state.SetItemsProcessed (state.iterations () * files.size ());
        }));
  // Queries alone, then with the caller's ref and unref around them: the
  // second shares one atomic count between every thread.
  auto *queries = benchmark::RegisterBenchmark (
      "threads/shared-entry-queries", [] (benchmark::State &state) {
        for (auto _ : state)
          {
            g_free (g_corvel_entry_get_exec (shared_entry));
            g_free (g_corvel_entry_get_sandboxing (shared_entry));
          }
        state.SetItemsProcessed (state.iterations ());
      });
  auto *shared = benchmark::RegisterBenchmark (
      "threads/shared-entry-ref", [] (benchmark::State &state) {
        for (auto _ : state)
          {
            GCorvelEntry *e = g_corvel_entry_ref (shared_entry);
            g_free (g_corvel_entry_get_exec (e));
            g_free (g_corvel_entry_get_sandboxing (e));
            g_corvel_entry_unref (e);
          }
        state.SetItemsProcessed (state.iterations ());
      });
  for (int n : counts)
    {
      for (benchmark::internal::Benchmark *b : separate)
        b->Threads (n);
      queries->Threads (n);
      shared->Threads (n);
    }
  for (benchmark::internal::Benchmark *b : separate)
    b->UseRealTime ()->Unit (benchmark::kMillisecond);
  queries->UseRealTime ();
  shared->UseRealTime ();
}

// ---- Memory: every corpus entry held at once -------------------------------

struct Memory
{
  long heap, rss;
};

long
rss_kib ()
{
  std::string status = read_file ("/proc/self/status");
  size_t at = status.find ("VmRSS:");
  return at == std::string::npos ? 0 : atol (status.c_str () + at + 6);
}

long
heap_bytes ()
{
  struct mallinfo2 m = mallinfo2 ();
  return (long) (m.uordblks + m.hblkhd);
}

// Measured in a child process, so each contender starts from the same heap.
Memory
measure_holding (bool library, const std::vector<std::string> &paths)
{
  int fds[2];
  if (pipe (fds) != 0)
    return { 0, 0 };
  pid_t pid = fork ();
  if (pid == 0)
    {
      std::vector<void *> held;
      held.reserve (paths.size ());
      Memory before{ heap_bytes (), rss_kib () };
      for (const std::string &p : paths)
        if (library)
          held.push_back (g_corvel_entry_new_from_filename (p.c_str ()));
        else
          {
            GKeyFile *kf = g_key_file_new ();
            g_key_file_load_from_file (kf, p.c_str (), G_KEY_FILE_NONE, NULL);
            held.push_back (kf);
          }
      Memory after{ heap_bytes () - before.heap, rss_kib () - before.rss };
      if (write (fds[1], &after, sizeof after) != sizeof after)
        _exit (1);
      _exit (0);
    }
  close (fds[1]);
  Memory m{ 0, 0 };
  if (read (fds[0], &m, sizeof m) != sizeof m)
    m = { 0, 0 };
  close (fds[0]);
  waitpid (pid, NULL, 0);
  return m;
}

// ---- The ratio table --------------------------------------------------------

class Collector : public benchmark::ConsoleReporter
{
public:
  std::map<std::string, double> real; // nanoseconds per iteration
  std::map<std::string, double> items;
  std::set<std::string> medians;

  void ReportRuns (const std::vector<Run> &runs) override
  {
    // With repetitions the median stands for the benchmark; a single run
    // stands for itself.
    for (const Run &r : runs)
      {
        bool aggregate = r.run_type == Run::RT_Aggregate;
        if (aggregate && r.aggregate_name != "median")
          continue;
        std::string name = r.run_name.str ();
        if (!aggregate && medians.count (name))
          continue;
        if (aggregate)
          medians.insert (name);
        double to_ns = 1e9 / benchmark::GetTimeUnitMultiplier (r.time_unit);
        real[name] = r.GetAdjustedRealTime () * to_ns;
        auto it = r.counters.find ("items_per_second");
        if (it != r.counters.end ())
          items[name] = it->second;
      }
    ConsoleReporter::ReportRuns (runs);
  }
};

struct Row
{
  std::string what;
  double figure;
  std::string unit;
  double ratio;
  std::string against, target;
  bool met;
};

void
print_table (const Collector &c, const Memory &lib_mem, const Memory &raw_mem,
             size_t n_paths, const char *json_path)
{
  std::vector<Row> rows;
  auto get = [&] (const std::string &name) {
    auto it = c.real.find (name);
    return it == c.real.end () ? 0.0 : it->second;
  };
  double nfiles = (double) files.size ();
  for (const char *mode : { "path", "buffer" })
    {
      std::string base = std::string ("scan/") + mode + "/";
      double lib = get (base + "library") / nfiles,
             raw = get (base + "raw") / nfiles,
             gio = get (base + "gio") / nfiles;
      rows.push_back ({ std::string ("scan from ") + mode + ", per file",
                        lib / 1000, "us", lib / raw, "raw GKeyFile",
                        "time only; see callgrind", true });
      rows.push_back ({ std::string ("scan from ") + mode + ", per file",
                        lib / 1000, "us", lib / gio, "GDesktopAppInfo",
                        "<= 0.60", lib / gio <= 0.60 });
    }
  for (const char *family :
       { "text", "list", "bool", "translated", "app-cached", "app-absent" })
    {
      std::string base = std::string ("query/") + family + "/";
      double lib = get (base + "library"), raw = get (base + "raw");
      rows.push_back ({ std::string ("query ") + family, lib, "ns", lib / raw,
                        "the GKeyFile call it wraps", "<= 1.05",
                        lib / raw <= 1.05 });
    }
  // Construction per byte should not grow with size; queries should not
  // grow with the number of groups.
  double small = get ("scale/construct/size:1KiB") / 1024,
         big = get ("scale/construct/size:10240KiB") / (10240.0 * 1024);
  double big_raw = get ("scale/construct-raw/size:10240KiB") / (10240.0 * 1024),
         mid = get ("scale/construct/size:100KiB") / (100.0 * 1024);
  rows.push_back ({ "construct 100 KiB, per byte", mid, "ns", mid / small,
                    "1 KiB, per byte", "~1 (linear)", mid / small < 1.5 });
  rows.push_back ({ "construct 10 MiB, per byte", big, "ns", big / small,
                    "1 KiB, per byte", "~1 (linear)", big / small < 1.5 });
  rows.push_back ({ "construct 10 MiB, per byte", big, "ns", big / big_raw,
                    "raw GKeyFile, 10 MiB", "~1 (GLib's cost)",
                    big / big_raw < 1.05 });
  double g_raw = get ("scale/construct-raw/groups:100000"),
         g_lib = get ("scale/construct/groups:100000");
  rows.push_back ({ "construct 100,000 groups", g_lib / 1000, "us",
                    g_lib / g_raw, "raw GKeyFile", "~1 (GLib's cost)",
                    g_lib / g_raw < 1.05 });
  double q10 = get ("scale/query/groups:10"),
         q100k = get ("scale/query/groups:100000");
  rows.push_back ({ "5 queries, 100,000 groups", q100k, "ns", q100k / q10,
                    "10 groups", "~1 (flat)", q100k / q10 < 1.5 });
  for (const char *kind :
       { "separate-entries", "separate-raw", "separate-buffers",
         "shared-entry-queries", "shared-entry-ref" })
    {
      double one = 0;
      int max_threads = 0;
      double last = 0;
      for (const auto &kv : c.items)
        {
          std::string prefix = std::string ("threads/") + kind + "/";
          if (kv.first.rfind (prefix, 0) != 0)
            continue;
          size_t at = kv.first.find ("threads:");
          int n = atoi (kv.first.c_str () + at + 8);
          double per_thread = kv.second / n;
          if (n == 1)
            one = per_thread;
          if (n > max_threads)
            max_threads = n, last = per_thread;
        }
      if (one > 0)
        rows.push_back (
            { std::string ("per-thread throughput, ") + kind + ", " +
                  std::to_string (max_threads) + " threads",
              last, "items/s", last / one, "1 thread",
              std::string (kind) == "separate-entries" ? ">= 0.90" : "report",
              std::string (kind) != "separate-entries" || last / one >= 0.90 });
      if (one > 0 && std::string (kind) == "separate-raw")
        rows.back ().what += " (raw GKeyFile)";
    }
  double lib_kib = lib_mem.heap / 1024.0, raw_kib = raw_mem.heap / 1024.0;
  double per_entry = (double) (lib_mem.heap - raw_mem.heap) / n_paths;
  rows.push_back ({ "heap holding " + std::to_string (n_paths) + " entries",
                    lib_kib, "KiB", lib_kib / raw_kib, "raw GKeyFile",
                    "<= 1.01", lib_kib / raw_kib <= 1.01 });

  printf ("\n%-62s %12s %-8s %8s  %-28s %-24s %s\n", "measure", "library", "",
          "ratio", "against", "target", "");
  for (const Row &r : rows)
    printf ("%-62s %12.3f %-8s %8.3f  %-28s %-24s %s\n", r.what.c_str (),
            r.figure, r.unit.c_str (), r.ratio, r.against.c_str (),
            r.target.c_str (),
            g_str_has_prefix (r.target.c_str (), "report") ||
                    g_str_has_prefix (r.target.c_str (), "time only")
                ? ""
            : r.met ? "met"
                    : "MISSED");
  printf ("memory: library holds %.0f KiB of heap (RSS +%ld KiB), raw GKeyFile "
          "%.0f KiB "
          "(RSS +%ld KiB): %.1f bytes more per entry\n",
          lib_kib, lib_mem.rss, raw_kib, raw_mem.rss, per_entry);

  if (json_path == NULL)
    return;
  FILE *out = fopen (json_path, "w");
  if (out == NULL)
    return;
  fprintf (out, "{\n  \"files\": %zu,\n  \"rows\": [\n", files.size ());
  for (size_t i = 0; i < rows.size (); i++)
    fprintf (out,
             "    {\"measure\": \"%s\", \"library\": %.6g, \"unit\": \"%s\", "
             "\"ratio\": %.6g, "
             "\"against\": \"%s\", \"target\": \"%s\", \"met\": %s}%s\n",
             rows[i].what.c_str (), rows[i].figure, rows[i].unit.c_str (),
             rows[i].ratio, rows[i].against.c_str (), rows[i].target.c_str (),
             rows[i].met ? "true" : "false", i + 1 < rows.size () ? "," : "");
  fprintf (out,
           "  ],\n  \"memory\": {\"library_heap\": %ld, \"raw_heap\": %ld, "
           "\"library_rss_kib\": %ld, \"raw_rss_kib\": %ld}\n}\n",
           lib_mem.heap, raw_mem.heap, lib_mem.rss, raw_mem.rss);
  fclose (out);
}
} // namespace

// Kept out of line so that valgrind --toggle-collect=measured_scan counts
// exactly one scan.
extern "C" __attribute__ ((noinline)) void
measured_scan (const char *who, bool buffers)
{
  scan (who, buffers);
}

// The same for 1000 queries of one family on one loaded entry.
extern "C" __attribute__ ((noinline)) void
measured_queries (const Query *q, GCorvelEntry *e, GKeyFile *k)
{
  for (int i = 0; i < 1000; i++)
    if (e != NULL)
      q->library (e);
    else
      q->raw (k);
}

int
main (int argc, char **argv)
{
  const char *corpus = g_getenv ("TOLVANE_CORPUS");
  const char *ratios_json = g_getenv ("TOLVANE_BENCH_RATIOS");
  if (corpus == NULL || !g_file_test (corpus, G_FILE_TEST_IS_DIR))
    {
      fprintf (stderr, "set TOLVANE_CORPUS to the folder of desktop entries\n");
      return 2;
    }
  std::vector<std::string> all_paths = corpus_paths (corpus);
  set_up (corpus);

  for (int i = 1; i < argc; i++)
    if (g_str_has_prefix (argv[i], "--callgrind="))
      {
        const char *who = argv[i] + strlen ("--callgrind=");
        bool buffers = i + 1 < argc && strcmp (argv[i + 1], "--buffers") == 0;
        // A warm-up outside the counted function keeps first-use costs out.
        scan (who, buffers);
        measured_scan (who, buffers);
        printf ("files %zu\n", files.size ());
        return 0;
      }

  prepare_query_inputs ();
  for (int i = 1; i < argc; i++)
    if (g_str_has_prefix (argv[i], "--callgrind-query="))
      {
        // FAMILY/WHO, e.g. text/library
        g_auto (GStrv) parts =
            g_strsplit (argv[i] + strlen ("--callgrind-query="), "/", 2);
        for (const Query &q : queries)
          if (parts[0] && parts[1] && strcmp (q.family, parts[0]) == 0)
            {
              const std::string &text = q.with_app ? typical : plain_text;
              bool library = strcmp (parts[1], "library") == 0;
              GCorvelEntry *e = library ? g_corvel_entry_new_from_bytes (
                                              text.data (), text.size ())
                                        : NULL;
              GKeyFile *k = g_key_file_new ();
              g_key_file_load_from_data (k, text.data (), text.size (),
                                         G_KEY_FILE_NONE, NULL);
              library ? q.library (e) : q.raw (k); // warm-up, not counted
              measured_queries (&q, e, k);
              g_corvel_entry_unref (e);
              g_key_file_unref (k);
              printf ("queries 1000\n");
              return 0;
            }
        return 2;
      }

  Memory lib_mem = measure_holding (true, all_paths);
  Memory raw_mem = measure_holding (false, all_paths);

  shared_entry = g_corvel_entry_new_from_bytes (
      "[Desktop Entry]\nExec=x\n[X-Application]\n"
      "Sandboxing=strict\n",
      (gsize) -1);
  register_scans ();
  register_queries ();
  register_scale ();
  register_threads ();

  // One pass of each scan first, so that whichever runs first does not pay
  // for cold caches and first-use set-up in GLib and GIO.
  for (bool buffers : { false, true })
    for (const char *who : { "library", "raw", "gio" })
      scan (who, buffers);

  benchmark::Initialize (&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks (&collector);
  print_table (collector, lib_mem, raw_mem, all_paths.size (), ratios_json);
  benchmark::Shutdown ();
  g_corvel_entry_unref (shared_entry);
  return 0;
}
