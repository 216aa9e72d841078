// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The performance gate (gate.h): the corpus scanned and 1,000 queries of
// each family, by the library and raw GKeyFile, and the corpus folder
// scanned as a launcher does, by the launcher library and by GLib alone,
// counted under callgrind, which this program runs itself under. Usage:
//   bench-gate --dumps=DIR [--callgrind=WHO]
// Each piece of work is one dump, DIR/section.N, for callgrind_annotate.
// WHO (library, raw or gio) counts only WHO's work, with no verdict.
#include "common.h"
#include "gate.h"

#include <valgrind/callgrind.h>

#include <alloca.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>

namespace
{
const int per_count = 1000;

struct Work
{
  std::string name;
  double units;
  std::function<void ()> run;
  // Run just before the count, in a dump of its own that the verdict
  // checks: the heap then holds what the same work leaves, and not what
  // the work before it left, which the first large allocation would
  // otherwise pay to tidy.
  bool warm_up = false;
};

// One dump, in the order callgrind numbers them: the count of @work, or
// its warm-up.
struct Dump
{
  std::string name, work;
  double units;
  bool warm_up;
};

const char warm_up_prefix[] = "warm-up/";

// Adds to @section the instructions that @ours (the program and the
// library) execute in the dump at @path, and the calls that they make out
// of them, and to @counted the objects whose instructions it added. A call
// through a stub that callgrind cannot place ("???", a .plt.got entry)
// counts as one of the function that the stub jumps to. Returns all the
// instructions, or -1 when the dump is not @work's.
double
read_dump (const std::string &path, const std::string &work,
           const std::set<std::string> &ours, Section &section,
           std::set<std::string> &counted)
{
  g_autofree gchar *text = NULL;
  if (!g_file_get_contents (path.c_str (), &text, NULL, NULL) ||
      !strstr (text,
               ("\ndesc: Trigger: Client Request: " + work + "\n").c_str ()))
    return -1;
  std::map<std::string, std::string> stubs;
  std::map<std::string, double> through_stubs;
  std::string ob, fn, callee_ob, callee;
  double calls = -1, total = 0; // calls: of the call whose cost comes next
  g_auto (GStrv) lines = g_strsplit (text, "\n", -1);
  for (char **line = lines; *line != NULL; line++)
    {
      const char *l = *line, *value = strchr (l, '=');
      bool mine = ours.count (ob) > 0;
      // The sum of the dump's own lines: its summary is taken against the
      // dump before, which callgrind loses when it stops following.
      if (g_str_has_prefix (l, "totals: "))
        total = g_ascii_strtod (l + strlen ("totals: "), NULL);
      else if (g_ascii_isdigit (l[0]))
        {
          const char *cost = strchr (l, ' ');
          if (calls < 0 && mine && cost != NULL)
            section.own += g_ascii_strtod (cost, NULL), counted.insert (ob);
          if (calls >= 0 && mine && !ours.count (callee_ob))
            (callee_ob == "???" ? through_stubs : section.calls)[callee] +=
                calls;
          if (calls >= 0 && ob == "???")
            stubs[fn] = callee;
          if (calls >= 0)
            callee_ob = ob;
          calls = -1;
        }
      else if (value == NULL)
        continue;
      else if (g_str_has_prefix (l, "ob="))
        ob = callee_ob = value + 1;
      else if (g_str_has_prefix (l, "cob="))
        callee_ob = value + 1;
      else if (g_str_has_prefix (l, "fn="))
        fn = value + 1, callee_ob = ob;
      else if (g_str_has_prefix (l, "cfn="))
        callee = value + 1;
      else if (g_str_has_prefix (l, "calls="))
        calls = g_ascii_strtod (value + 1, NULL);
    }
  for (const auto &[stub, n] : through_stubs)
    section.calls[stubs.count (stub) ? stubs[stub] : stub] += n;
  return total;
}

// Counts @w's run alone. Out of line, so that the few instructions of the
// program that the count takes in are the same for every work, whatever
// the compiler makes of main's loop.
__attribute__ ((noinline)) void
collect (const Work &w)
{
  CALLGRIND_TOGGLE_COLLECT;
  w.run ();
  CALLGRIND_TOGGLE_COLLECT;
}

// Counts each of @works, in a dump of its own (and its warm-up in one
// before), and adds the dumps to @dumped.
// Callgrind follows the program only in here: with it following, calls
// made while it does not collect would still count in the next dump.
void
count (const std::vector<Work> &works, std::vector<Dump> &dumped)
{
  CALLGRIND_START_INSTRUMENTATION;
  for (const Work &w : works)
    {
      if (w.warm_up)
        {
          std::string name = warm_up_prefix + w.name;
          collect (w);
          CALLGRIND_DUMP_STATS_AT (name.c_str ());
          dumped.push_back ({ name, w.name, w.units, true });
        }
      collect (w);
      CALLGRIND_DUMP_STATS_AT (w.name.c_str ());
      dumped.push_back ({ w.name, w.name, w.units, false });
    }
  CALLGRIND_STOP_INSTRUMENTATION;
}

std::string
real_path (const char *path)
{
  g_autofree char *real = realpath (path, NULL);
  return real ? real : path;
}
} // namespace

// The counted run, under callgrind: @dumps is where callgrind writes,
// @only the one contender counted (NULL: all, with the verdict), @program
// this program's path.
__attribute__ ((noinline)) int
gate (const char *dumps, const Contender *only, const char *program)
{
  // The launcher scans are counted first, before any GIO call: GIO's first
  // load starts a thread of its own, and what it does beside the count
  // moves what libc's allocator and string functions execute for the
  // scans. They walk the folders that main made, from inside them.
  std::vector<std::string> names = ScanFolders::names_inside ();
  std::vector<const char *> dirs;
  for (const std::string &name : names)
    dirs.push_back (name.c_str ());
  dirs.push_back (NULL);
  Corpus corpus ("bin", false);
  std::vector<Work> works;
  // The launcher scan once by each, which must meet the same files and
  // answers for their counts to compare. GIO's only when it alone is
  // counted.
  const ScanTally tally = library_launcher_scan (dirs.data ());
  for (const ScanContender &c : scan_contenders)
    {
      bool gio = strcmp (c.name, "gio") == 0;
      if (only == NULL ? gio : strcmp (only->name, c.name) != 0)
        continue;
      if (!gio && !(c.scan (dirs.data ()) == tally))
        {
          fprintf (stderr, "bench-gate: the launcher scan by %s differs\n",
                   c.name);
          return 1;
        }
      if (tally.files >= scan_files)
        works.push_back ({ std::string ("launcher-scan/") + c.name,
                           (double) tally.files,
                           [&dirs, &c] { c.scan (dirs.data ()); }, true });
    }
  if (tally.files < scan_files)
    fprintf (stderr, "bench-gate: no launcher scan, %zu files\n", tally.files);
  std::vector<Dump> dumped;
  count (works, dumped);

  // Every contender has read every file once (keep_accepted), and every
  // query is asked once below, so that no first use is counted.
  corpus.keep_accepted ();
  QueryFile plain (corpus.files, false), app (corpus.files, true);
  const char *few = corpus.too_few (scan_files);
  if (few != NULL)
    fprintf (stderr, "bench-gate: no scans, %s\n", few);
  size_t counted_before = works.size ();
  for (const Contender &c : contenders)
    for (bool buffer : { false, true })
      if (few == NULL && (only == NULL || only == &c))
        works.push_back (
            { std::string (buffer ? "scan-buffer/" : "scan-path/") + c.name,
              (double) corpus.files.size (),
              [&corpus, &c, buffer] { scan (c, corpus.files, buffer); } });
  const Contender *library = &by_name (contenders, "library");
  for (const Query &q : queries)
    for (const Contender *c : { library, &by_name (contenders, "raw") })
      if (!corpus.files.empty () && (only == NULL || only == c))
        {
          const QueryFile &file = q.with_app ? app : plain;
          bool by_library = c == library;
          file.ask (q, by_library);
          works.push_back ({ std::string ("query-") + q.name + "/" + c->name,
                             per_count, [&file, &q, by_library] {
                               for (int i = 0; i < per_count; i++)
                                 file.ask (q, by_library);
                             } });
        }
  works.erase (works.begin (), works.begin () + counted_before);
  count (works, dumped);

  Dl_info shared, launcher;
  dladdr ((void *) g_corvel_entry_ref, &shared);
  dladdr ((void *) tolvane_walk, &launcher);
  std::set<std::string> ours = { real_path (shared.dli_fname),
                                 real_path (launcher.dli_fname),
                                 real_path (program) };
  Counts counts;
  std::set<std::string> counted;
  if (only != NULL)
    printf ("%-28s %15s %12s %12s\n", "per file or query", "instructions",
            "own", "GLib calls");
  for (size_t i = 0; i < dumped.size (); i++)
    {
      const Dump &d = dumped[i];
      Section &s = counts[d.work];
      Section warm_up;
      s.units = d.units;
      std::string path = dumps + ("/section." + std::to_string (i + 1));
      double total = read_dump (path, d.name, ours, d.warm_up ? warm_up : s,
                                counted),
             calls = 0;
      if (total < 0)
        {
          fprintf (stderr, "bench-gate: no count of %s in %s\n",
                   d.name.c_str (), path.c_str ());
          return 1;
        }
      (d.warm_up ? s.warm_up : s.whole) = total;
      if (d.warm_up)
        continue;
      for (const auto &[callee, n] : s.calls)
        calls += n;
      if (only != NULL)
        printf ("%-28s %15.3f %12.3f %12.3f\n", d.work.c_str (),
                total / s.units, s.own / s.units, calls / s.units);
    }
  // The own instructions are the program's and the library's as the dumps
  // name them, and nothing of GLib's or libc's: a name that matched no
  // object would leave that cost out, one too many would hide it.
  for (const std::string &object : ours)
    if (only == NULL && !counted.count (object))
      {
        fprintf (stderr, "bench-gate: counted nothing of %s\n",
                 object.c_str ());
        return 1;
      }
  for (const std::string &object : counted)
    if (glib_or_libc (object))
      {
        fprintf (stderr, "bench-gate: counts %s as its own\n", object.c_str ());
        return 1;
      }
  return only != NULL || report (judge (counts)) ? 0 : 1;
}

int
main (int argc, char **argv)
{
  const char *dumps = NULL, *who = NULL;
  for (int i = 1; i < argc; i++)
    if (g_str_has_prefix (argv[i], "--dumps="))
      dumps = argv[i] + strlen ("--dumps=");
    else if (g_str_has_prefix (argv[i], "--callgrind="))
      who = argv[i] + strlen ("--callgrind=");
    else
      dumps = NULL, i = argc;
  const Contender *only = NULL;
  for (const Contender &c : contenders)
    only = who && strcmp (who, c.name) == 0 ? &c : only;
  if (dumps == NULL || (who != NULL && only == NULL))
    {
      fprintf (stderr,
               "Usage: bench-gate --dumps=DIR [--callgrind=library|raw|gio]\n");
      return 2;
    }
  if (!RUNNING_ON_VALGRIND)
    {
      // Again, under callgrind, which counts only when asked; uncompressed
      // names make the dumps plain to read. The dumps are read back from
      // inside the scan's folders, which this process makes and removes,
      // so that the counted one holds none of their names in its heap,
      // nor, in any path it meets, their random and variable part.
      g_mkdir_with_parents (dumps, 0755);
      std::string folder = real_path (dumps);
      g_autofree gchar *out =
          g_strdup_printf ("--callgrind-out-file=%s/section", folder.c_str ());
      g_autofree gchar *dumps_arg =
          g_strdup_printf ("--dumps=%s", folder.c_str ());
      std::string self = real_path ("/proc/self/exe");
      ScanFolders folders (corpus_source (), true);
      // The counted run has an environment of its own, the same wherever
      // it runs: libc's getenv, which GLib calls for every program looked
      // for on PATH, costs by the variables it passes over, and meson
      // test's MALLOC_PERTURB_, G_DEBUG and G_SLICE, or a user's
      // GLIBC_TUNABLES, change what the allocators execute.
      std::vector<std::string> env;
      for (const char *name :
           { "TOLVANE_CORPUS", "XDG_DATA_DIRS", "XDG_DATA_HOME",
             "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP" })
        if (const char *value = g_getenv (name))
          env.push_back (std::string (name) + "=" + value);
      std::vector<const char *> envp;
      for (const std::string &variable : env)
        envp.push_back (variable.c_str ());
      envp.push_back (NULL);
      std::vector<const char *> args = { "valgrind",
                                         "--quiet",
                                         "--tool=callgrind",
                                         "--instr-atstart=no",
                                         "--collect-atstart=no",
                                         "--compress-strings=no",
                                         "--compress-pos=no",
                                         out,
                                         self.c_str (),
                                         dumps_arg };
      g_autofree gchar *who_arg =
          who ? g_strdup_printf ("--callgrind=%s", who) : NULL;
      args.push_back (who_arg);
      args.push_back (NULL);
      fflush (NULL);
      int status = 0;
      g_autoptr (GError) error = NULL;
      if (!g_spawn_sync (NULL, (char **) args.data (), (char **) envp.data (),
                         (GSpawnFlags) (G_SPAWN_SEARCH_PATH |
                                        G_SPAWN_CHILD_INHERITS_STDIN),
                         NULL, NULL, NULL, NULL, &status, &error))
        {
          fprintf (stderr, "bench-gate: cannot run valgrind: %s\n",
                   error->message);
          return 2;
        }
      return WIFEXITED (status) ? WEXITSTATUS (status) : 2;
    }

  // The stack starts below the arguments and the environment, whose
  // length (the clone's path, TOLVANE_CORPUS) would move every buffer on
  // it, and with it what libc's string functions execute on them: the
  // counted run starts at the same place in a page whatever lies above.
  uintptr_t top = (uintptr_t) __builtin_frame_address (0);
  DoNotOptimize (alloca (top % 4096 + 1));
  return gate (dumps, only, argv[0]);
}
