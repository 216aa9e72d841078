// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The performance gate: counts the launcher scans and 1,000 queries of
// each family under callgrind, by the library and by raw GKeyFile doing
// the same work, and judges them (gate.h). Fails when a row is missed or
// was not measured.
//
//   bench-gate --dumps=DIR [--callgrind=WHO]
//
// It runs itself under callgrind. Each counted section is one dump,
// DIR/section.N, whose trigger line names it, for callgrind_annotate.
// --callgrind=WHO counts only the work of WHO (library, raw or gio), and
// prints each section's instructions with no verdict.
#include "common.h"
#include "gate.h"

#include <valgrind/callgrind.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace
{
const int queries_per_count = 1000;

struct Work
{
  std::string name;
  double units;
  std::function<void ()> run;
};

// Every section is made, and first-use costs paid, before the first count.
std::vector<Work>
plan (const Corpus &corpus, const QueryFile *plain, const QueryFile *app,
      const Contender *only)
{
  std::vector<Work> works;
  if (enough_files (corpus, scan_files, "scans"))
    for (Source s : { Source::path, Source::buffer })
      for (const Contender &c : contenders)
        if (only == NULL || only == &c)
          works.push_back ({ std::string ("scan-") +
                                 (s == Source::path ? "path" : "buffer") + "/" +
                                 c.name,
                             (double) corpus.files.size (),
                             [&corpus, s, &c] { scan (c, corpus.files, s); } });
  for (const Query &q : queries)
    for (const Contender *c : { &contenders[0], &contenders[1] })
      if (plain != NULL && (only == NULL || only == c))
        {
          const QueryFile &file = q.with_app ? *app : *plain;
          bool library = c == &contenders[0];
          file.ask (q, library);
          works.push_back ({ std::string ("query-") + q.name + "/" + c->name,
                             queries_per_count, [&file, &q, library] {
                               for (int i = 0; i < queries_per_count; i++)
                                 file.ask (q, library);
                             } });
        }
  return works;
}

// The name a compressed "(id) name" or "(id)" spec stands for.
std::string
name_of (std::map<std::string, std::string> &names, const char *spec)
{
  if (spec[0] != '(')
    return spec;
  const char *close = strchr (spec, ')');
  std::string id (spec, close ? close + 1 - spec : strlen (spec));
  if (close != NULL && close[1] == ' ')
    names[id] = close + 2;
  return names[id];
}

// Reads one callgrind dump: the instructions inside @library and @program,
// and the calls they make to any other object. False when it cannot be
// read, or @library is not in it and @library_work.
bool
read_dump (const std::string &path, const std::string &library,
           const std::string &program, bool library_work, Section &section,
           double &total)
{
  g_autofree gchar *text = NULL;
  if (!g_file_get_contents (path.c_str (), &text, NULL, NULL))
    return false;
  std::map<std::string, std::string> objects, functions;
  std::string ob, callee_ob, callee;
  double pending = 0; // calls of the spec above; its cost line follows
  bool call = false, seen_library = false;
  g_auto (GStrv) lines = g_strsplit (text, "\n", -1);
  for (char **line = lines; *line != NULL; line++)
    {
      const char *l = *line, *eq = strchr (l, '=');
      if (g_str_has_prefix (l, "summary: "))
        total = g_ascii_strtod (l + strlen ("summary: "), NULL);
      else if (g_ascii_isdigit (l[0]) || strchr ("+-*", l[0]) != NULL)
        {
          if (l[0] == '\0')
            continue;
          const char *cost = strchr (l, ' ');
          double ir = cost ? g_ascii_strtod (cost + 1, NULL) : 0;
          if (!call && (ob == library || ob == program))
            section.own += ir;
          if (call && (ob == library || ob == program) &&
              callee_ob != library && callee_ob != program)
            section.calls[callee] += pending;
          if (call)
            callee_ob.clear ();
          call = false;
        }
      else if (eq == NULL)
        continue;
      else if (g_str_has_prefix (l, "ob="))
        {
          ob = name_of (objects, eq + 1);
          seen_library = seen_library || ob == library;
        }
      else if (g_str_has_prefix (l, "cob="))
        callee_ob = name_of (objects, eq + 1);
      else if (g_str_has_prefix (l, "fn="))
        name_of (functions, eq + 1);
      else if (g_str_has_prefix (l, "cfn="))
        callee = name_of (functions, eq + 1);
      else if (g_str_has_prefix (l, "calls="))
        {
          pending = g_ascii_strtod (eq + 1, NULL);
          call = true;
          if (callee_ob.empty ())
            callee_ob = ob;
        }
    }
  return seen_library || !library_work;
}

std::string
real_path (const char *path)
{
  g_autofree char *real = realpath (path, NULL);
  return real ? real : path;
}

// Runs this program again under callgrind, which starts counting only
// when asked to.
int
run_under_callgrind (int argc, char **argv, const char *dumps)
{
  if (g_mkdir_with_parents (dumps, 0755) != 0)
    {
      fprintf (stderr, "bench-gate: cannot make %s\n", dumps);
      return 2;
    }
  g_autoptr (GDir) dir = g_dir_open (dumps, 0, NULL);
  while (const char *name = dir ? g_dir_read_name (dir) : NULL)
    if (g_str_has_prefix (name, "section"))
      {
        g_autofree gchar *old = g_build_filename (dumps, name, NULL);
        unlink (old);
      }
  g_autofree gchar *out =
      g_strdup_printf ("--callgrind-out-file=%s/section", dumps);
  std::string self = real_path ("/proc/self/exe");
  std::vector<char *> args = { (char *) "valgrind",
                               (char *) "--quiet",
                               (char *) "--tool=callgrind",
                               (char *) "--instr-atstart=no",
                               (char *) "--collect-atstart=no",
                               out,
                               (char *) self.c_str () };
  args.insert (args.end (), argv + 1, argv + argc);
  args.push_back (NULL);
  execvp ("valgrind", args.data ());
  fprintf (stderr, "bench-gate: cannot run valgrind: %s\n", strerror (errno));
  return 2;
}
} // namespace

int
main (int argc, char **argv)
{
  const char *dumps = NULL;
  const Contender *only = NULL;
  for (int i = 1; i < argc; i++)
    if (g_str_has_prefix (argv[i], "--dumps="))
      dumps = argv[i] + strlen ("--dumps=");
    else if (g_str_has_prefix (argv[i], "--callgrind="))
      {
        if ((only = contender_named (argv[i] + strlen ("--callgrind="))) ==
            NULL)
          return 2;
      }
    else
      {
        fprintf (stderr, "bench-gate: unknown argument '%s'\n", argv[i]);
        return 2;
      }
  if (dumps == NULL)
    {
      fprintf (stderr, "Usage: bench-gate --dumps=DIR [--callgrind=WHO]\n");
      return 2;
    }
  if (!RUNNING_ON_VALGRIND)
    return run_under_callgrind (argc, argv, dumps);

  Corpus corpus; // every contender reads every file once, uncounted
  std::unique_ptr<QueryFile> plain, app;
  if (enough_files (corpus, 1, "queries"))
    {
      plain = std::make_unique<QueryFile> (corpus.files, false);
      app = std::make_unique<QueryFile> (corpus.files, true);
    }
  std::vector<Work> works = plan (corpus, plain.get (), app.get (), only);
  CALLGRIND_START_INSTRUMENTATION;
  for (const Work &w : works)
    {
      CALLGRIND_TOGGLE_COLLECT;
      w.run ();
      CALLGRIND_TOGGLE_COLLECT;
      CALLGRIND_DUMP_STATS_AT (w.name.c_str ());
    }
  CALLGRIND_STOP_INSTRUMENTATION;

  Dl_info info;
  dladdr ((void *) g_corvel_entry_ref, &info);
  std::string library = real_path (info.dli_fname);
  std::string program = real_path (argv[0]);
  Counts counts;
  if (only != NULL)
    printf ("%-28s %15s %15s %12s\n", "section, per unit", "instructions",
            "own", "GLib calls");
  for (size_t i = 0; i < works.size (); i++)
    {
      std::string path =
          std::string (dumps) + "/section." + std::to_string (i + 1);
      Section &s = counts[works[i].name];
      s.units = works[i].units;
      double total = 0;
      bool by_library = g_str_has_suffix (works[i].name.c_str (), "/library");
      if (!read_dump (path, library, program, by_library, s, total))
        {
          fprintf (stderr, "bench-gate: no count of %s in %s\n",
                   by_library ? library.c_str () : "the work", path.c_str ());
          return 1;
        }
      double calls = 0;
      for (const auto &[callee, n] : s.calls)
        calls += n;
      if (only != NULL)
        printf ("%-28s %15.3f %15.3f %12.3f\n", works[i].name.c_str (),
                total / s.units, s.own / s.units, calls / s.units);
    }
  if (only != NULL)
    return 0;
  return report (judge (counts)) ? 0 : 1;
}
