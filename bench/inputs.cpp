// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "inputs.h"

#include "contenders.h"

#include "../tests/corpus.h"

#include <glib/gstdio.h>

#include <cstdio>

// Prepares the files that the contenders are compared on. load_corpus fixes the language, collects
// the paths, has make_stub_path build a private PATH, and then keeps the files that
// accepted_by_all lets through. PATH must be in place before that last step, because GIO looks for
// an entry's programs while loading it. These environment changes affect the whole process and are
// not undone; only the stub folder is removed, by the destructor of Corpus.
const SourceInfo sources[2] = {
  { Source::path, "path", "paths" },
  { Source::buffer, "buffer", "buffers" },
};

namespace
{
// An unreadable file gives the same empty text as an empty one; accepted_by_all still drops it,
// since raw's load from the path fails.
std::string
read_text (const std::string &path)
{
  g_autofree gchar *text = NULL;
  gsize size = 0;
  if (!g_file_get_contents (path.c_str (), &text, &size, NULL))
    return "";
  return std::string (text, size);
}

// GDesktopAppInfo refuses entries whose TryExec or Exec program is not on
// PATH: give it a private PATH where every such program exists.
std::string
make_stub_path (const std::vector<std::string> &paths)
{
  g_autofree gchar *dir = g_dir_make_tmp ("tolvane-bench-path-XXXXXX", NULL);
  // The empty result leaves PATH as it was and tells the destructor that there is nothing to
  // remove.
  if (dir == NULL)
    return "";
  for (const std::string &path : paths)
    {
      g_autoptr (GKeyFile) kf = g_key_file_new ();
      if (!g_key_file_load_from_file (kf, path.c_str (), G_KEY_FILE_NONE, NULL))
        continue;
      std::vector<std::string> programs;
      g_autofree gchar *try_exec = g_key_file_get_string (
          kf, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, NULL);
      if (try_exec != NULL)
        programs.emplace_back (try_exec);
      g_autofree gchar *exec = g_key_file_get_string (
          kf, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, NULL);
      g_auto (GStrv) argv = NULL;
      // A successful parse yields at least one argument, so argv[0] exists. For Exec=foo --new %U
      // the program is foo.
      if (exec != NULL && g_shell_parse_argv (exec, NULL, &argv, NULL))
        programs.emplace_back (argv[0]);
      for (const std::string &p : programs)
        {
          // A name with a slash is not searched for on PATH, so a stub could not help it.
          if (p.find ('/') != std::string::npos)
            continue;
          g_autofree gchar *stub = g_build_filename (dir, p.c_str (), NULL);
          g_file_set_contents (stub, "#!/bin/sh\n", -1, NULL);
          // GIO's search accepts only executable files, so the mode has to be set after writing.
          // Entries that share a program simply rewrite its stub.
          g_chmod (stub, 0755);
        }
    }
  // PATH is replaced, not extended, so programs installed on the machine do not decide which bare
  // names are found.
  g_setenv ("PATH", dir, TRUE);
  return dir;
}

// Makes up to six visits, three contenders by two sources, and stops at the first refusal.
bool
accepted_by_all (const File &f)
{
  for (const Contender &c : contenders)
    for (const SourceInfo &s : sources)
      if (!visit (c, f, s.source))
        return false;
  return true;
}
} // namespace

Corpus::~Corpus ()
{
  g_autoptr (GDir) dir =
      stub_dir.empty () ? NULL : g_dir_open (stub_dir.c_str (), 0, NULL);
  if (dir == NULL)
    return;
  // The folder must be emptied first, as g_rmdir removes only empty ones.
  while (const char *name = g_dir_read_name (dir))
    {
      g_autofree gchar *stub = g_build_filename (stub_dir.c_str (), name, NULL);
      g_remove (stub);
    }
  g_rmdir (stub_dir.c_str ());
}

void
load_corpus (Corpus &corpus)
{
  // Translated lookups are a large share of the real cost.
  g_setenv ("LANG", "de_DE.UTF-8", TRUE);
  // These three take precedence over LANG and would override the German locale if left set.
  g_unsetenv ("LANGUAGE");
  g_unsetenv ("LC_ALL");
  g_unsetenv ("LC_MESSAGES");

  CorpusSource source = corpus_source ();
  corpus.origin = source.origin;
  corpus.roots = source.roots;
  corpus.paths = corpus_files (source);
  corpus.stub_dir = make_stub_path (corpus.paths);
  for (const std::string &path : corpus.paths)
    {
      File f{ path, read_text (path) };
      if (accepted_by_all (f))
        corpus.files.push_back (std::move (f));
    }

  std::string roots;
  for (const std::string &root : corpus.roots)
    roots +=
        (roots.empty () ? "" : ", ") + root +
        (g_file_test (root.c_str (), G_FILE_TEST_IS_DIR) ? "" : " (missing)");
  fprintf (stderr,
           "corpus: %zu of %zu files accepted by every contender, from %s "
           "(%s)\n",
           corpus.files.size (), corpus.paths.size (), corpus.origin.c_str (),
           roots.c_str ());
}

bool
enough_files (const Corpus &corpus, size_t needed, const char *workload)
{
  if (corpus.files.size () >= needed)
    return true;
  fprintf (stderr,
           "%s skipped: %zu accepted files, they need at least %zu; point "
           "TOLVANE_CORPUS or meson's -Dcorpus at a folder of desktop "
           "entries\n",
           workload, corpus.files.size (), needed);
  return false;
}
