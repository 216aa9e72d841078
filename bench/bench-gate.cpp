// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The performance gate (gate.h): a launcher scan of the corpus and 1,000
// queries of each family, by the library and by raw GKeyFile, counted
// under callgrind, which this program runs itself under.
//
//   bench-gate --dumps=DIR [--callgrind=WHO]
//
// Each counted section is one dump, DIR/section.N, whose trigger line
// names it, for callgrind_annotate. --callgrind=WHO counts only the work
// of WHO (library, raw or gio) and prints its figures, with no verdict.
#include "common.h"
#include "gate.h"

#include <valgrind/callgrind.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

namespace
{
const int per_count = 1000;

struct Work
{
  std::string name;
  double units;
  std::function<void ()> run;
};

// The name a compressed "(id) name" or "(id)" stands for.
std::string
name_of (std::map<std::string, std::string> &names, const char *spec)
{
  const char *close = spec[0] == '(' ? strchr (spec, ')') : NULL;
  if (close == NULL)
    return spec;
  std::string id (spec, close - spec);
  if (close[1] == ' ')
    names[id] = close + 2;
  return names[id];
}

// Reads the dump of @work: all its instructions, those of @library and
// @program, and the calls they make to other objects. A call through a
// stub that callgrind cannot place (a .plt.got entry, "???") counts as a
// call of the function the stub jumps to. False when it is not there.
bool
read_dump (const std::string &path, const std::string &work,
           const std::string &library, const std::string &program,
           Section &section, double &total)
{
  g_autofree gchar *text = NULL;
  if (!g_file_get_contents (path.c_str (), &text, NULL, NULL) ||
      !strstr (text,
               ("\ndesc: Trigger: Client Request: " + work + "\n").c_str ()))
    return false;
  std::map<std::string, std::string> objects, functions, stubs;
  std::map<std::string, double> through_stubs;
  std::string ob, fn, callee_ob, callee;
  double calls = -1; // of the call whose cost line comes next
  g_auto (GStrv) lines = g_strsplit (text, "\n", -1);
  for (char **line = lines; *line != NULL; line++)
    {
      const char *l = *line, *value = strchr (l, '=');
      bool ours = ob == library || ob == program;
      if (g_str_has_prefix (l, "summary: "))
        total = g_ascii_strtod (l + strlen ("summary: "), NULL);
      else if (g_ascii_isdigit (l[0]) || (l[0] && strchr ("+-*", l[0])))
        {
          const char *cost = strchr (l, ' ');
          if (calls < 0 && ours && cost != NULL)
            section.own += g_ascii_strtod (cost, NULL);
          if (calls >= 0 && ours && callee_ob != library &&
              callee_ob != program)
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
        ob = callee_ob = name_of (objects, value + 1);
      else if (g_str_has_prefix (l, "cob="))
        callee_ob = name_of (objects, value + 1);
      else if (g_str_has_prefix (l, "fn="))
        fn = name_of (functions, value + 1), callee_ob = ob;
      else if (g_str_has_prefix (l, "cfn="))
        callee = name_of (functions, value + 1);
      else if (g_str_has_prefix (l, "calls="))
        calls = g_ascii_strtod (value + 1, NULL);
    }
  for (const auto &[stub, n] : through_stubs)
    section.calls[stubs.count (stub) ? stubs[stub] : stub] += n;
  return true;
}

std::string
real_path (const char *path)
{
  g_autofree char *real = realpath (path, NULL);
  return real ? real : path;
}

// Runs this program again under callgrind, which counts only when asked.
int
under_callgrind (int argc, char **argv, const char *dumps)
{
  g_mkdir_with_parents (dumps, 0755);
  g_autofree gchar *out =
      g_strdup_printf ("--callgrind-out-file=%s/section", dumps);
  std::string self = real_path ("/proc/self/exe");
  std::vector<const char *> args = { "valgrind",
                                     "--quiet",
                                     "--tool=callgrind",
                                     "--instr-atstart=no",
                                     "--collect-atstart=no",
                                     out,
                                     self.c_str () };
  args.insert (args.end (), argv + 1, argv + argc);
  args.push_back (NULL);
  execvp ("valgrind", (char **) args.data ());
  fprintf (stderr, "bench-gate: cannot run valgrind: %s\n", strerror (errno));
  return 2;
}
} // namespace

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
  if (who != NULL && only == NULL)
    {
      fprintf (stderr,
               "unknown contender '%s'; the contenders are library, "
               "raw, gio\n",
               who);
      return 2;
    }
  if (dumps == NULL)
    {
      fprintf (stderr, "Usage: bench-gate --dumps=DIR [--callgrind=WHO]\n");
      return 2;
    }
  if (!RUNNING_ON_VALGRIND)
    return under_callgrind (argc, argv, dumps);

  // Every contender reads every file once here, and every query is asked
  // once below, so that no first-use cost is counted.
  Corpus corpus;
  std::vector<Work> works;
  for (const Contender &c : contenders)
    for (bool buffer : { false, true })
      if (only == NULL || only == &c)
        works.push_back (
            { std::string (buffer ? "scan-buffer/" : "scan-path/") + c.name,
              (double) corpus.files.size (),
              [&corpus, &c, buffer] { scan (c, corpus.files, buffer); } });
  if (!corpus.enough (scan_files, "scans"))
    works.clear ();
  QueryFile plain (corpus.files, false), app (corpus.files, true);
  bool can_ask = corpus.enough (1, "queries");
  for (const Query &q : queries)
    for (bool library : { true, false })
      if (can_ask && (only == NULL || only == &contenders[library ? 0 : 1]))
        {
          const QueryFile &file = q.with_app ? app : plain;
          file.ask (q, library);
          works.push_back ({ std::string ("query-") + q.name +
                                 (library ? "/library" : "/raw"),
                             per_count, [&file, &q, library] {
                               for (int i = 0; i < per_count; i++)
                                 file.ask (q, library);
                             } });
        }

  CALLGRIND_START_INSTRUMENTATION;
  for (const Work &w : works)
    {
      CALLGRIND_TOGGLE_COLLECT;
      w.run ();
      CALLGRIND_TOGGLE_COLLECT;
      CALLGRIND_DUMP_STATS_AT (w.name.c_str ());
    }
  CALLGRIND_STOP_INSTRUMENTATION;

  Dl_info library;
  dladdr ((void *) g_corvel_entry_ref, &library);
  Counts counts;
  if (only != NULL)
    printf ("%-28s %15s %12s %12s\n", "per file or query", "instructions",
            "own", "GLib calls");
  for (size_t i = 0; i < works.size (); i++)
    {
      Section &s = counts[works[i].name];
      s.units = works[i].units;
      std::string path =
          std::string (dumps) + "/section." + std::to_string (i + 1);
      double total = 0;
      if (!read_dump (path, works[i].name, real_path (library.dli_fname),
                      real_path (argv[0]), s, total))
        {
          fprintf (stderr, "bench-gate: no count of %s in %s\n",
                   works[i].name.c_str (), path.c_str ());
          return 1;
        }
      if (only == NULL)
        continue;
      double calls = 0;
      for (const auto &[callee, n] : s.calls)
        calls += n;
      printf ("%-28s %15.3f %12.3f %12.3f\n", works[i].name.c_str (),
              total / s.units, s.own / s.units, calls / s.units);
    }
  return only != NULL || report (judge (counts)) ? 0 : 1;
}
