// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The validator over the corpus, per file: in this process, and one process
// per file (validate-one, a C program on the launcher library alone), beside
// desktop-file-validate on the same files, one process each; the ratios
// printed. Figures only, no verdict: ./run bench validate.
#include "corpus.h"
#include "tolvane-launcher.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

namespace
{
double
now ()
{
  struct timespec t;
  clock_gettime (CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Seconds for one process of @argv per file of @files, in all.
double
processes (const std::vector<std::string> &prefix,
           const std::vector<std::string> &files)
{
  double start = now ();
  for (const std::string &file : files)
    {
      std::vector<const char *> argv;
      for (const std::string &a : prefix)
        argv.push_back (a.c_str ());
      argv.push_back (file.c_str ());
      argv.push_back (NULL);
      gint status = 0;
      if (!g_spawn_sync (NULL, const_cast<gchar **> (argv.data ()), NULL,
                         static_cast<GSpawnFlags> (G_SPAWN_STDOUT_TO_DEV_NULL |
                                                   G_SPAWN_STDERR_TO_DEV_NULL),
                         NULL, NULL, NULL, NULL, &status, NULL))
        return -1;
    }
  return now () - start;
}
} // namespace

int
main ()
{
  std::vector<std::string> files = corpus_files ();
  if (files.empty ())
    {
      fprintf (stderr, "bench-validate: no corpus (TOLVANE_CORPUS)\n");
      return 1;
    }
  const int rounds = 20;
  double start = now ();
  for (int r = 0; r < rounds; r++)
    for (const std::string &file : files)
      tolvane_validate (file.c_str (), TOLVANE_VALIDATE_NONE, NULL, NULL, NULL);
  double in_process = (now () - start) / rounds / files.size ();
  double ours = processes ({ TOLVANE_VALIDATE_ONE }, files) / files.size ();
  g_autofree gchar *other = g_find_program_in_path ("desktop-file-validate");
  printf ("%zu files\n", files.size ());
  printf ("tolvane_validate, in process   %9.1f us a file\n", in_process * 1e6);
  printf ("tolvane_validate, a process    %9.1f us a file\n", ours * 1e6);
  if (other == NULL)
    {
      printf ("desktop-file-validate is not installed (desktop-file-utils)\n");
      return 0;
    }
  double theirs = processes ({ other }, files) / files.size ();
  printf ("desktop-file-validate, a process %7.1f us a file\n", theirs * 1e6);
  printf ("ratio, a process each: %.2f (below 1: faster); in process: %.3f\n",
          ours / theirs, in_process / theirs);
  return 0;
}
