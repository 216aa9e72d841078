// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Which application opens a type, asked by a cold process: the default and
// then every application for the type, by the launcher library and by GIO,
// over the corpus installed as an applications folder (GIO's mimeinfo.cache
// written by update-desktop-database), once as it is and once with every
// entry twice. Each contender is a small program linked with what it uses
// alone (mime-library.c, mime-gio.c), run under callgrind, and every
// instruction it executes counts, its start included: a file manager or
// xdg-open asks this once per process. Each program asking nothing is
// counted too, and the ratio of the work above those starts is printed
// beside the whole. Usage:
//   bench-mime [--type=TYPE]
#include "corpus.h"
#include "tolvane-launcher.h"

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
void
remove_tree (const char *path)
{
  GStatBuf st;
  if (g_lstat (path, &st) != 0)
    return;
  if (S_ISDIR (st.st_mode))
    {
      if (GDir *dir = g_dir_open (path, 0, NULL))
        {
          while (const char *name = g_dir_read_name (dir))
            {
              g_autofree gchar *sub = g_build_filename (path, name, NULL);
              remove_tree (sub);
            }
          g_dir_close (dir);
        }
      g_rmdir (path);
    }
  else
    g_unlink (path);
}

bool
spawn (const char *const *argv, gchar **env, gchar **out)
{
  g_autoptr (GError) error = NULL;
  gint status = 0;
  g_autofree gchar *err = NULL;
  if (!g_spawn_sync (NULL, const_cast<gchar **> (argv), env,
                     G_SPAWN_SEARCH_PATH, NULL, NULL, out, &err, &status,
                     &error) ||
      !WIFEXITED (status) || WEXITSTATUS (status) != 0)
    {
      fprintf (stderr, "%s: %s\n%s", argv[0],
               error != NULL ? error->message : "", err != NULL ? err : "");
      return false;
    }
  return true;
}

// Every instruction of the cold process of @program asking about @type
// (nothing when NULL), as callgrind's summary line gives it; -1 on
// trouble. @answer gets what it printed.
gint64
count (const char *program, const char *type, const char *root,
       std::string *answer)
{
  g_autofree gchar *dump = g_build_filename (root, "callgrind.out", NULL);
  g_autofree gchar *out_arg = g_strconcat ("--callgrind-out-file=", dump, NULL);
  g_autofree gchar *valgrind = g_find_program_in_path ("valgrind");
  const char *argv[] = {
    valgrind, "--tool=callgrind", "-q", out_arg, program, type, NULL
  };
  gchar **env = NULL;
  if (const char *value = g_getenv ("LD_LIBRARY_PATH"))
    env = g_environ_setenv (env, "LD_LIBRARY_PATH", value, TRUE);
  g_autofree gchar *path = g_strconcat (root, "/bin:/usr/bin:/bin", NULL);
  env = g_environ_setenv (env, "PATH", path, TRUE);
  const std::pair<const char *, const char *> set[] = {
    { "HOME", "home" },
    { "XDG_DATA_HOME", "data" },
    { "XDG_DATA_DIRS", "none" },
    { "XDG_CONFIG_HOME", "config" },
    { "XDG_CONFIG_DIRS", "none" },
    { "XDG_CACHE_HOME", "cache" },
    { "GIO_MODULE_DIR", "none" },
  };
  for (const auto &[name, sub] : set)
    {
      g_autofree gchar *folder = g_build_filename (root, sub, NULL);
      env = g_environ_setenv (env, name, folder, TRUE);
    }
  env = g_environ_setenv (env, "GIO_USE_VFS", "local", TRUE);
  env = g_environ_setenv (env, "GSETTINGS_BACKEND", "memory", TRUE);
  env = g_environ_setenv (env, "LC_ALL", "C.UTF-8", TRUE);
  g_autofree gchar *out = NULL;
  bool ran = valgrind != NULL && spawn (argv, env, &out);
  g_strfreev (env);
  g_autofree gchar *text = NULL;
  if (!ran || !g_file_get_contents (dump, &text, NULL, NULL))
    return -1;
  g_unlink (dump);
  *answer = out != NULL ? g_strstrip (out) : "";
  const char *summary = strstr (text, "\nsummary: ");
  return summary != NULL ? g_ascii_strtoll (summary + 10, NULL, 10) : -1;
}

// The corpus installed @copies times under @root/data/applications, as
// links, and GIO's cache for the folder.
bool
install (const char *root, const std::vector<std::string> &files, int copies)
{
  g_autofree gchar *apps =
      g_build_filename (root, "data", "applications", NULL);
  g_mkdir_with_parents (apps, 0755);
  for (int copy = 0; copy < copies; copy++)
    for (const std::string &file : files)
      {
        g_autofree gchar *base = g_path_get_basename (file.c_str ());
        g_autofree gchar *name = copy > 0
                                     ? g_strdup_printf ("copy%d-%s", copy, base)
                                     : g_strdup (base);
        g_autofree gchar *link = g_build_filename (apps, name, NULL);
        if (symlink (file.c_str (), link) != 0 && errno != EEXIST)
          return false;
      }
  // GIO keeps only the entries whose Exec program is on PATH: each
  // program (and TryExec) of the corpus is one there.
  g_autofree gchar *bin = g_build_filename (root, "bin", NULL);
  g_mkdir_with_parents (bin, 0755);
  for (const std::string &file : files)
    {
      g_autoptr (GCorvelEntry) entry =
          tolvane_entry_load (file.c_str (), G_KEY_FILE_NONE, NULL);
      if (entry == NULL)
        continue;
      g_autofree gchar *exec = g_corvel_entry_get_exec (entry);
      g_autofree gchar *try_exec = g_corvel_entry_get_try_exec (entry);
      g_auto (GStrv) words = NULL;
      if (exec != NULL)
        g_shell_parse_argv (exec, NULL, &words, NULL);
      const gchar *programs[] = { words != NULL ? words[0] : NULL, try_exec };
      for (const gchar *program : programs)
        if (program != NULL && *program != '\0' &&
            !g_path_is_absolute (program) && strchr (program, '/') == NULL)
          {
            g_autofree gchar *stub = g_build_filename (bin, program, NULL);
            if (symlink ("/bin/true", stub) != 0 && errno != EEXIST)
              return false;
          }
    }
  const char *argv[] = { "update-desktop-database", "-q", apps, NULL };
  return spawn (argv, NULL, NULL);
}
} // namespace

int
main (int argc, char **argv)
{
  const char *type = "text/plain";
  for (int i = 1; i < argc; i++)
    if (g_str_has_prefix (argv[i], "--type="))
      type = argv[i] + strlen ("--type=");

  std::vector<std::string> files = corpus_files ();
  if (files.empty ())
    {
      fprintf (stderr, "bench-mime: no corpus (TOLVANE_CORPUS)\n");
      return 2;
    }
  printf ("which application opens %s: the default and all applications,\n"
          "one cold process each under callgrind, every instruction\n\n",
          type);
  printf ("%8s %14s %14s %8s %8s   %s\n", "entries", "library", "GIO", "ratio",
          "work",
          "answers (default found, applications), "
          "library / GIO");
  gint64 first[2] = { 0, 0 };
  gsize first_n = 0;
  for (int copies = 1; copies <= 2; copies++)
    {
      g_autofree gchar *root =
          g_dir_make_tmp ("tolvane-bench-mime-XXXXXX", NULL);
      if (root == NULL || !install (root, files, copies))
        {
          fprintf (stderr, "bench-mime: cannot install the corpus\n");
          return 2;
        }
      std::string lib_answer, gio_answer;
      gint64 lib = count (TOLVANE_MIME_LIBRARY, type, root, &lib_answer);
      gint64 gio = count (TOLVANE_MIME_GIO, type, root, &gio_answer);
      std::string none_answer;
      gint64 lib_none = count (TOLVANE_MIME_LIBRARY, NULL, root, &none_answer);
      gint64 gio_none = count (TOLVANE_MIME_GIO, NULL, root, &none_answer);
      remove_tree (root);
      if (lib < 0 || gio < 0 || lib_none < 0 || gio_none < 0)
        return 2;
      gsize n = files.size () * copies;
      printf ("%8zu %14" G_GINT64_FORMAT " %14" G_GINT64_FORMAT
              " %8.3f %8.3f   %s / %s\n",
              n, lib, gio, (double) lib / gio,
              (double) (lib - lib_none) / (gio - gio_none), lib_answer.c_str (),
              gio_answer.c_str ());
      if (copies == 2)
        printf ("\nwork: the ratio above each program asking nothing, "
                "%" G_GINT64_FORMAT " instructions for the library's, "
                "%" G_GINT64_FORMAT " for GIO's\n",
                lib_none, gio_none);
      if (copies == 1)
        {
          first[0] = lib, first[1] = gio;
          first_n = n;
        }
      else
        printf ("\nper entry added: library %.0f, GIO %.0f instructions\n",
                (double) (lib - first[0]) / (n - first_n),
                (double) (gio - first[1]) / (n - first_n));
    }
  return 0;
}
