// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// Runs each example of the launcher page (docs/launchers.xml) on a fixture
// of its own, XDG folders in a temporary folder, and checks what it prints.
#include "support.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <errno.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
// Tests that run the example programs as separate processes and compare their output, error text
// and exit status with exact strings. A test first writes desktop files and other inputs below its
// temporary root, then starts an example there with a controlled environment. Most go through
// run(), which demands a clean exit, while expected failures use start() and look at the Outcome.
// Programs that an example launches outlive it, so their effects are read back from a log by
// polling. The last test keeps its example running and talks to it through pipes while it changes
// the tree.
class Example : public ::testing::Test
{
protected:
  // Writes @text to @name below the root, making its folders.
  std::string write (const std::string &name, const std::string &text,
                     int mode = 0644)
  {
    std::string path = tree.file (name, text);
    // The mode is set explicitly because the umask can take bits away when a file is created.
    // Tests that depend on a file being executable, or not, need the exact bits.
    EXPECT_EQ (g_chmod (path.c_str (), mode), 0);
    return path;
  }

  struct Outcome
  {
    // It also stays -1 when the example could not be started or was ended by a signal, the alarm's
    // included, so a comparison with 0 or 1 fails in those cases too.
    int status = -1; // the exit status, -1 when it did not exit
    std::string out, err;
  };

  // Runs the example @name in the root folder with @args and the
  // environment changed by @env (an empty value unsets), and gives what it
  // printed with the root's path written ROOT. An alarm ends an example
  // that blocks.
  Outcome start (const char *name, const std::vector<std::string> &args,
                 const std::map<std::string, std::string> &env = {})
  {
    // The child starts in the temporary root, so TOLVANE_EXAMPLES has to be an absolute path: a
    // relative one would be looked up below that root.
    g_autofree gchar *exe =
        g_build_filename (g_getenv ("TOLVANE_EXAMPLES"), name, NULL);
    // The vector borrows its strings from exe, wrapper and args, which must all live until the
    // spawn call returns.
    std::vector<const char *> argv;
    // Found on this process's PATH: the example runs with a PATH of its own.
    g_autofree gchar *wrapper = NULL;
    if (const char *name = g_getenv ("TOLVANE_EXE_WRAPPER"))
      argv.push_back (wrapper = g_find_program_in_path (name));
    argv.push_back (exe);
    for (const std::string &arg : args)
      argv.push_back (arg.c_str ());
    argv.push_back (NULL);
    // This is a copy, so the test process's own environment stays as it is. Each g_environ call
    // takes the array over and may return another one, hence the reassignments.
    gchar **envp = g_get_environ ();
    envp = g_environ_setenv (envp, "LC_ALL", "C.UTF-8", TRUE);
    // These three would let the developer's session change names, visibility and the terminal. A
    // test that needs one passes it in env.
    for (const char *unset : { "LANGUAGE", "XDG_CURRENT_DESKTOP", "TERMINAL" })
      envp = g_environ_unsetenv (envp, unset);
    // Applied last, so a caller's value wins over the defaults set above.
    for (const auto &[key, value] : env)
      envp = value.empty ()
                 ? g_environ_unsetenv (envp, key.c_str ())
                 : g_environ_setenv (envp, key.c_str (), value.c_str (), TRUE);
    g_autofree gchar *out = NULL, *err = NULL;
    gint status = -1;
    g_autoptr (GError) error = NULL;
    // G_SPAWN_DEFAULT does no PATH search, so the first argument must already be a path. The
    // lambda runs in the child between fork and exec; a pending alarm survives exec, so SIGALRM
    // ends a program still running after 20 seconds, and the status then stays -1.
    bool ran = g_spawn_sync (
        tree.path ().c_str (), (gchar **) argv.data (), envp, G_SPAWN_DEFAULT,
        [] (gpointer) { alarm (20); }, NULL, &out, &err, &status, &error);
    g_strfreev (envp);
    // The streamed message is evaluated only when the expectation fails, so error is not
    // dereferenced while it is NULL.
    EXPECT_TRUE (ran) << error->message;
    Outcome outcome;
    // Without a child, out and err may still be NULL, and a std::string cannot be built from NULL.
    if (!ran)
      return outcome;
    if (WIFEXITED (status))
      outcome.status = WEXITSTATUS (status);
    outcome.out = rooted (out);
    outcome.err = rooted (err);
    return outcome;
  }

  // As start(), expecting nothing on standard error and exit status 0;
  // gives standard output.
  std::string run (const char *name, const std::vector<std::string> &args,
                   const std::map<std::string, std::string> &env = {})
  {
    Outcome outcome = start (name, args, env);
    EXPECT_EQ (outcome.status, 0) << name;
    EXPECT_EQ (outcome.err, "") << name;
    return outcome.out;
  }

  std::string rooted (std::string text) const
  {
    // Each pass replaces one occurrence and the search starts again until none is left, so a line
    // with several paths is rewritten in full.
    for (size_t at; (at = text.find (tree.path ())) != std::string::npos;)
      text.replace (at, tree.path ().size (), "ROOT");
    return text;
  }

  // Waits for @count lines in @path, ten seconds at most, and gives them
  // sorted with the root's path written ROOT: the programs started run in
  // parallel.
  std::vector<std::string> lines_of (const std::string &path, size_t count)
  {
    std::vector<std::string> lines;
    // 1000 tries of 10 ms make the ten seconds. If the time runs out, the shorter list is returned
    // and the caller's comparison fails.
    for (int tries = 0; tries < 1000 && lines.size () < count; tries++)
      {
        g_usleep (10 * 1000);
        g_autofree gchar *text = NULL;
        // The log does not exist until a started program first opens it, so a failed read means
        // trying again, not an error.
        if (!g_file_get_contents (path.c_str (), &text, NULL, NULL))
          continue;
        g_auto (GStrv) split = g_strsplit (text, "\n", -1);
        lines.assign (split, split + g_strv_length (split) - 1);
      }
    for (std::string &line : lines)
      line = rooted (line);
    // Sorted after the paths are rewritten, so the order does not depend on the name of the
    // temporary folder.
    std::sort (lines.begin (), lines.end ());
    return lines;
  }

  // GoogleTest builds a new fixture object for each test, so files written by one test are not in
  // the tree of another.
  TempTree tree;
};

// The plain Name is what a language without a translation falls back to; de and fr are the two
// translations the language tests choose between.
const std::string kNotes = "[Desktop Entry]\nType=Application\nName=Notes\n"
                           "Name[de]=Notizen\nName[fr]=Notes (fr)\n"
                           "Exec=notes %U\n";

// Each file stands for one way to load or fail. That nothing is logged is checked by run(), which
// expects standard error to be empty.
TEST_F (Example, QuietLoadGivesTheReasonAndLogsNothing)
{
  write ("notes.desktop", kNotes);
  write ("broken.desktop", "Name=Notes\n");
  write ("other.desktop", "[Other]\nName=Notes\n");
  // Opening a FIFO for reading blocks until a writer comes, so this case also shows that the
  // loader turns it away without waiting.
  tree.fifo ("fifo.desktop");
  tree.dir ("folder.desktop");
  tree.link ("link.desktop", "notes.desktop");
  // The system's messages come from g_strerror() because their wording differs between platforms.
  // The link is followed to a regular file and loads like one.
  EXPECT_EQ (
      run ("quiet-load",
           { "notes.desktop", "broken.desktop", "other.desktop", "fifo.desktop",
             "folder.desktop", "missing.desktop", "link.desktop" }),
      "notes.desktop: Notes\n"
      "broken.desktop: skipped: Key file does not start with a group\n"
      "other.desktop: skipped: No \"Desktop Entry\" group\n"
      "fifo.desktop: skipped: Not a regular file\n"
      "folder.desktop: skipped: " +
          std::string (g_strerror (EISDIR)) + "\n" +
          "missing.desktop: skipped: " + std::string (g_strerror (ENOENT)) +
          "\n" + "link.desktop: Notes\n");
}

TEST_F (Example, LanguageIsTheCallersBesideTheUsers)
{
  write ("notes.desktop", kNotes);
  EXPECT_EQ (run ("language", { "notes.desktop", "de" }),
             "Name: Notes\nName[de]: Notizen\n");
  // The file has no de_AT, so the request falls back to de, while the first line follows the
  // user's French.
  EXPECT_EQ (
      run ("language", { "notes.desktop", "de_AT" }, { { "LANGUAGE", "fr" } }),
      "Name: Notes (fr)\nName[de_AT]: Notizen\n");
  // A language the file lacks gives the untranslated name, not the user's German one.
  EXPECT_EQ (
      run ("language", { "notes.desktop", "sv" }, { { "LANGUAGE", "de" } }),
      "Name: Notizen\nName[sv]: Notes\n");
}

// A subfolder becomes part of the ID: office/viewer.desktop in the first system folder is
// office-viewer.desktop, which shadows the file of that very name in the second. The text file
// gets no ID, and the absent folder is passed over without a message.
TEST_F (Example, DesktopIdsFirstFolderWins)
{
  for (const char *name :
       { "home/applications/editor.desktop", "one/applications/editor.desktop",
         "one/applications/office/viewer.desktop",
         "one/applications/readme.txt",
         "two/applications/office-viewer.desktop",
         "two/applications/notes.desktop" })
    write (name, kNotes);
  std::string r = tree.path ();
  EXPECT_EQ (
      run ("desktop-ids", {},
           { { "XDG_DATA_HOME", r + "/home" },
             { "XDG_DATA_DIRS", r + "/one:" + r + "/none:" + r + "/two" } }),
      "editor.desktop ROOT/home/applications/editor.desktop\n"
      "office-viewer.desktop ROOT/one/applications/office/viewer.desktop\n"
      "notes.desktop ROOT/two/applications/notes.desktop\n");
}

// One row makes one desktop file, with keys added after a common body, and holds its two expected
// answers. For example, "NotShowIn=Other;Tarn;" hides the entry on "Tarn:Fell" but shows it when
// no desktop is set, while an OnlyShowIn list needs a match and so hides it there.
struct ShowCase
{
  const char *file, *keys;
  bool shown_here, shown_unset; // on "Tarn:Fell", and with no desktop
};

// TryExec paths are below ROOT, written as ROOT.
const ShowCase kShowCases[] = {
  { "plain", "", true, true },
  { "hidden", "Hidden=true\n", false, false },
  { "no-display", "NoDisplay=true\n", false, false },
  { "displayed", "NoDisplay=false\n", true, true },
  { "only-here", "OnlyShowIn=Other;Fell;\n", true, false },
  { "only-elsewhere", "OnlyShowIn=Other;\n", false, false },
  { "only-nowhere", "OnlyShowIn=\n", false, false },
  { "not-here", "NotShowIn=Other;Tarn;\n", false, true },
  { "not-elsewhere", "NotShowIn=Other;\n", true, true },
  { "try-name", "TryExec=present\n", true, true },
  { "try-path", "TryExec=ROOT/bin/present\n", true, true },
  { "try-not-executable", "TryExec=ROOT/bin/plain\n", false, false },
  { "try-folder", "TryExec=ROOT/bin\n", false, false },
  { "try-absent", "TryExec=absent\n", false, false },
};

TEST_F (Example, ShowFollowsTheKeysAndTheCurrentDesktops)
{
  // The two files differ only in mode, so the TryExec rows for them test the executable bit and
  // nothing else.
  write ("bin/present", "#!/bin/sh\n", 0755);
  write ("bin/plain", "#!/bin/sh\n", 0644);
  std::vector<std::string> files;
  std::string here, unset;
  for (const ShowCase &c : kShowCases)
    {
      std::string keys = c.keys;
      // Only the first ROOT is replaced, which is enough because no row has more than one; 4 is
      // the length of that word.
      if (size_t at = keys.find ("ROOT"); at != std::string::npos)
        keys.replace (at, 4, tree.path ());
      files.push_back (std::string (c.file) + ".desktop");
      write (files.back (), "[Desktop Entry]\nType=Application\nName=App\n"
                            "Exec=app\n" +
                                keys);
      // Both expected texts grow in the order of files, because the example answers in the order
      // of its arguments.
      here += files.back () + (c.shown_here ? ": shown\n" : ": not shown\n");
      unset += files.back () + (c.shown_unset ? ": shown\n" : ": not shown\n");
    }
  // A file that does not load says so, and the others still answer.
  files.push_back ("missing.desktop");
  std::string missing =
      "missing.desktop: skipped: " + std::string (g_strerror (ENOENT)) + "\n";
  here += missing;
  unset += missing;
  // PATH is this one folder, so the bare names "present" and "absent" cannot match a program of
  // the machine.
  std::string path = tree.at ("bin");
  EXPECT_EQ (run ("show", files,
                  { { "XDG_CURRENT_DESKTOP", "Tarn:Fell" }, { "PATH", path } }),
             here);
  // start() has removed XDG_CURRENT_DESKTOP, so this run has no current desktop.
  EXPECT_EQ (run ("show", files, { { "PATH", path } }), unset);
}

// The recorder appends "FOLDER: ARGS" to ROOT/log, one line a start.
const char kRecorder[] = "#!/bin/sh\necho \"$PWD: $*\" >>\"$LOG\"\n";

TEST_F (Example, SpawnStartsEachCommandInTheCallersTerminal)
{
  write ("bin/record", kRecorder, 0755);
  // It has to exist, as all.desktop names it as the folder to start in. It stays empty, which the
  // last case relies on.
  tree.dir ("work");
  const std::string app = "[Desktop Entry]\nType=Application\nName=App\n";
  write ("all.desktop",
         app + "Exec=record all %F\nPath=" + tree.at ("work") + "\n");
  write ("each.desktop", app + "Exec=record each %f %k\n");
  write ("term.desktop", app + "Exec=record term %U\nTerminal=true\n");
  write ("none.desktop", app);
  std::map<std::string, std::string> env = {
    { "PATH", tree.at ("bin") + ":/usr/bin:/bin" },
    { "LOG", tree.at ("log") },
  };
  // Neither file is created, since only the names are passed on. The space in the second shows
  // that a name is not split into two commands or files.
  const std::string a = tree.at ("a.txt"), b = tree.at ("b c.txt");

  // One command for %F, in the entry's Path.
  EXPECT_EQ (run ("spawn", { "all.desktop", a, b }, env),
             "started: record all ROOT/a.txt ROOT/b c.txt\n");
  EXPECT_EQ (
      lines_of (tree.at ("log"), 1),
      std::vector<std::string>{ "ROOT/work: all ROOT/a.txt ROOT/b c.txt" });
  // The recorder appends, so the log is removed to let the next case count its lines from zero.
  g_unlink (tree.at ("log").c_str ());

  // One command a file for %f, in the launcher's folder; %k is the entry.
  EXPECT_EQ (run ("spawn", { "each.desktop", a, b }, env),
             "started: record each ROOT/a.txt each.desktop\n"
             "started: record each ROOT/b c.txt each.desktop\n");
  // The two programs may write in either order, so this compares the sorted lines, whereas the
  // example's own output above has a fixed order.
  EXPECT_EQ (
      lines_of (tree.at ("log"), 2),
      (std::vector<std::string>{ "ROOT: each ROOT/a.txt each.desktop",
                                 "ROOT: each ROOT/b c.txt each.desktop" }));
  g_unlink (tree.at ("log").c_str ());

  // Terminal=true: the caller's terminal, or no start at all.
  env["TERMINAL"] = "record terminal -e";
  // The recorder plays the terminal: TERMINAL splits into three words and the entry's command
  // follows them. It only logs its arguments, so the inner command is never run and the log gets
  // one line.
  EXPECT_EQ (run ("spawn", { "term.desktop", "file:///x" }, env),
             "started: record terminal -e record term file:///x\n");
  EXPECT_EQ (
      lines_of (tree.at ("log"), 1),
      std::vector<std::string>{ "ROOT: terminal -e record term file:///x" });
  env.erase ("TERMINAL");
  // start() is used because run() would report the expected failure as an error.
  Outcome no_terminal = start ("spawn", { "term.desktop" }, env);
  EXPECT_EQ (no_terminal.status, 1);
  EXPECT_EQ (no_terminal.out, "");
  EXPECT_EQ (no_terminal.err,
             "term.desktop: Terminal=true, and TERMINAL names no terminal\n");

  // Why nothing starts: the library's reason, and GLib's.
  Outcome no_exec = start ("spawn", { "none.desktop" }, env);
  EXPECT_EQ (no_exec.status, 1);
  EXPECT_EQ (no_exec.err, "none.desktop: no Exec key\n");
  // The folder is empty, so the command is built but its program cannot be found, and "started" is
  // not printed.
  env["PATH"] = tree.at ("work");
  Outcome absent = start ("spawn", { "all.desktop" }, env);
  EXPECT_EQ (absent.status, 1);
  EXPECT_EQ (absent.out, "");
  // Only the prefix is compared, because the rest of the message is GLib's wording.
  EXPECT_NE (absent.err.find ("all.desktop: "), std::string::npos)
      << absent.err;
}

// For the .c file, mimeapps.list has a default only for the parent type text/plain, yet
// viewer.desktop is expected: an application that lists the exact type goes before the parent's
// default.
TEST_F (Example, OpenStartsTheDefaultApplicationOnTheFile)
{
  write ("bin/record", kRecorder, 0755);
  const std::string app = "[Desktop Entry]\nType=Application\nName=App\n";
  write ("data/applications/viewer.desktop",
         app + "Exec=record viewer %f\nMimeType=text/x-csrc;\n");
  write ("data/applications/editor.desktop",
         app + "Exec=record editor %U\nMimeType=text/plain;\n");
  write ("config/mimeapps.list",
         "[Default Applications]\ntext/plain=editor.desktop;\n");
  // A globs2 line is weight, type and pattern; a subclasses line is a type and then its parent.
  write ("data/mime/globs2", "50:text/x-csrc:*.c\n50:text/plain:*.txt\n");
  write ("data/mime/subclasses", "text/x-csrc text/plain\n");
  // The XDG variables all point below the root, two of them at a folder that does not exist, so
  // the machine's own applications and types cannot affect the choice.
  std::map<std::string, std::string> env = {
    { "PATH", tree.at ("bin") + ":/usr/bin:/bin" },
    { "LOG", tree.at ("log") },
    { "XDG_DATA_HOME", tree.at ("data") },
    { "XDG_DATA_DIRS", tree.at ("none") },
    { "XDG_CONFIG_HOME", tree.at ("config") },
    { "XDG_CONFIG_DIRS", tree.at ("none") },
  };
  // A name with a space and a quote stays one argument.
  const std::string c = tree.at ("it's main.c");
  EXPECT_EQ (run ("open", { c }, env),
             "ROOT/it's main.c: text/x-csrc with viewer.desktop\n");
  EXPECT_EQ (lines_of (tree.at ("log"), 1),
             std::vector<std::string>{ "ROOT: viewer ROOT/it's main.c" });
  g_unlink (tree.at ("log").c_str ());
  // Upper case only where no pattern matches as given; the default for
  // text/plain is mimeapps.list's.
  EXPECT_EQ (run ("open", { "NOTES.TXT" }, env),
             "NOTES.TXT: text/plain with editor.desktop\n");
  EXPECT_EQ (lines_of (tree.at ("log"), 1),
             std::vector<std::string>{ "ROOT: editor NOTES.TXT" });
  // No pattern matches .bin, so the type becomes application/octet-stream, which neither
  // application lists.
  Outcome none = start ("open", { "data.bin" }, env);
  EXPECT_EQ (none.status, 1);
  EXPECT_EQ (none.err,
             "data.bin: no application opens application/octet-stream\n");
}

// A boolean read gives false both for a real false and for a failure, and a text read gives NULL
// for several reasons. The keys cover these cases so that each reason has to be told from the
// others.
TEST_F (Example, WhyNullTellsTheCausesApart)
{
  // The byte \xe9 is not valid UTF-8 on its own, so the key exists but has no text.
  write ("odd.desktop", "[Desktop Entry]\nName=Notes\nTerminal=true\n"
                        "Off=false\nOdd=maybe\nRaw=caf\xe9\n");
  std::vector<std::string> args = { "odd.desktop" };
  // The arguments after the file are pairs of group and key, in the order of the expected lines.
  for (const char *key : { "Name", "Terminal", "Off", "Odd", "Raw", "Missing" })
    args.insert (args.end (), { "Desktop Entry", key });
  args.insert (args.end (), { "Other", "Name" });
  EXPECT_EQ (
      run ("why-null", args),
      "Desktop Entry/Name: text \"Notes\", boolean false (not a value of this "
      "kind)\n"
      "Desktop Entry/Terminal: text \"true\", boolean true\n"
      "Desktop Entry/Off: text \"false\", boolean false\n"
      "Desktop Entry/Odd: text \"maybe\", boolean false (not a value of this "
      "kind)\n"
      "Desktop Entry/Raw: text NULL (not UTF-8), boolean false (not a value of "
      "this kind)\n"
      "Desktop Entry/Missing: text NULL (no such key), boolean false (no such "
      "key)\n"
      "Other/Name: text NULL (no such group), boolean false (no such group)\n");
}

// An ID belongs to the first file found for it even when that file is not shown: the Hidden=true
// copy in the first system folder also keeps out the visible hidden.desktop in the second. The
// broken file is left out without a message.
TEST_F (Example, MenuListsWhatShowsOnceInTheGivenLanguage)
{
  const std::string app = "[Desktop Entry]\nType=Application\nExec=app\n";
  write ("home/applications/notes.desktop", kNotes);
  write ("one/applications/notes.desktop", app + "Name=Shadowed\n");
  write ("one/applications/office/viewer.desktop",
         app + "Name=Viewer\nName[de_DE]=Betrachter\n");
  write ("one/applications/hidden.desktop", app + "Name=Gone\nHidden=true\n");
  write ("one/applications/broken.desktop", "Name=Broken\n");
  write ("two/applications/tarn.desktop",
         app + "Name=Tarn only\nOnlyShowIn=Tarn;\n");
  write ("two/applications/hidden.desktop", app + "Name=Not shadowed\n");
  const std::string &r = tree.path ();
  // The relative entry in XDG_DATA_DIRS adds nothing to the menu and does not keep the folder
  // after it from being read.
  std::map<std::string, std::string> env = {
    { "XDG_DATA_HOME", r + "/home" },
    { "XDG_DATA_DIRS", r + "/one:relative:" + r + "/two" },
  };
  EXPECT_EQ (run ("menu", {}, env),
             "notes.desktop\tNotes\noffice-viewer.desktop\tViewer\n");
  env["XDG_CURRENT_DESKTOP"] = "Fell:Tarn";
  // Notes has only de, so de_DE falls back to it; Viewer has de_DE itself, and the Tarn entry has
  // no translation. That entry appears now because Tarn is the second of the current desktops.
  EXPECT_EQ (run ("menu", { "de_DE" }, env),
             "notes.desktop\tNotizen\noffice-viewer.desktop\tBetrachter\n"
             "tarn.desktop\tTarn only\n");
  // The process's own languages when none is given.
  env["LANGUAGE"] = "fr";
  EXPECT_EQ (run ("menu", {}, env),
             "notes.desktop\tNotes (fr)\noffice-viewer.desktop\tViewer\n"
             "tarn.desktop\tTarn only\n");
}
} // namespace

namespace
{
// The watcher runs while the tree changes: each change is one line, read
// as it is printed, ten seconds at most for each.
TEST_F (Example, WatchKeepsTheMenuCurrent)
{
  const std::string app = "[Desktop Entry]\nType=Application\nExec=app\n";
  write ("home/applications/notes.desktop", kNotes);
  write ("one/applications/viewer.desktop", app + "Name=Viewer\n");
  // The process is started here and not by start(), which waits for the exit and only then gives
  // the output.
  g_autofree gchar *exe =
      g_build_filename (g_getenv ("TOLVANE_EXAMPLES"), "watch", NULL);
  std::vector<const char *> argv;
  g_autofree gchar *wrapper = NULL;
  if (const char *name = g_getenv ("TOLVANE_EXE_WRAPPER"))
    argv.push_back (wrapper = g_find_program_in_path (name));
  argv.push_back (exe);
  argv.push_back (NULL);
  const std::string &r = tree.path ();
  gchar **envp = g_get_environ ();
  envp = g_environ_setenv (envp, "LC_ALL", "C.UTF-8", TRUE);
  envp = g_environ_unsetenv (envp, "LANGUAGE");
  envp = g_environ_unsetenv (envp, "XDG_CURRENT_DESKTOP");
  envp = g_environ_setenv (envp, "XDG_DATA_HOME", (r + "/home").c_str (), TRUE);
  envp = g_environ_setenv (envp, "XDG_DATA_DIRS", (r + "/one").c_str (), TRUE);
  GPid pid = 0;
  int in = -1, out = -1;
  g_autoptr (GError) error = NULL;
  // G_SPAWN_DO_NOT_REAP_CHILD leaves the child for the waitpid() below, which needs its exit
  // status. The input pipe stays open because closing it is what tells the watcher to end.
  bool started = g_spawn_async_with_pipes (
      r.c_str (), (gchar **) argv.data (), envp, G_SPAWN_DO_NOT_REAP_CHILD,
      NULL, NULL, &pid, &in, &out, NULL, &error);
  g_strfreev (envp);
  ASSERT_TRUE (started) << error->message;

  // One read can bring several lines or part of one, so what is left over is kept here for the
  // next call.
  std::string pending;
  auto next_line = [&] () -> std::string {
    // The deadline is set once for the call, so output that arrives in pieces does not extend the
    // ten seconds.
    gint64 end = g_get_monotonic_time () + 10 * G_USEC_PER_SEC;
    for (;;)
      {
        size_t newline = pending.find ('\n');
        if (newline != std::string::npos)
          {
            std::string line = pending.substr (0, newline);
            pending.erase (0, newline + 1);
            return line;
          }
        struct pollfd p = { out, POLLIN, 0 };
        // Microseconds become the milliseconds that poll() takes.
        gint64 left = (end - g_get_monotonic_time ()) / 1000;
        char buffer[512];
        ssize_t got = left > 0 && poll (&p, 1, (int) left) > 0
                          ? read (out, buffer, sizeof buffer)
                          : 0;
        // A timeout and the end of the output both give 0 and an error gives -1, so all of them
        // come back as "(nothing)".
        if (got <= 0)
          return "(nothing)";
        pending.append (buffer, got);
      }
  };
  // Each file is written whole and renamed into place, as a package
  // manager does: one written in place may be seen half written.
  auto put = [&] (const std::string &rel, const std::string &text) {
    // The temporary name does not end in .desktop, so it is no entry itself, and it lies in the
    // same folder, where a rename replaces the target in one step.
    write (rel + ".new", text);
    EXPECT_EQ (
        g_rename (tree.at (rel + ".new").c_str (), tree.at (rel).c_str ()), 0);
  };
  // Both lines of the first listing are read before the tree changes; otherwise the new entry
  // could be part of that listing and not a change.
  EXPECT_EQ (next_line (), "notes.desktop\tNotes");
  EXPECT_EQ (next_line (), "viewer.desktop\tViewer");
  put ("one/applications/new.desktop", app + "Name=New\n");
  EXPECT_EQ (next_line (), "+new.desktop\tNew");
  EXPECT_EQ (g_unlink (tree.at ("one/applications/new.desktop").c_str ()), 0);
  EXPECT_EQ (next_line (), "-new.desktop");
  // The user's copy shadows the system's; hiding it hides the entry.
  put ("home/applications/viewer.desktop", app + "Name=Mine\n");
  // A changed name is reported as a single added line, with no removal before it.
  EXPECT_EQ (next_line (), "+viewer.desktop\tMine");
  put ("home/applications/viewer.desktop", app + "Hidden=true\n");
  // The hidden copy still holds the ID, so the system's Viewer does not come back.
  EXPECT_EQ (next_line (), "-viewer.desktop");

  // Its input closed, it ends.
  close (in);
  int status = -1;
  EXPECT_EQ (waitpid (pid, &status, 0), pid);
  EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;
  // The process has ended, so the pipe gives what was left and then its end: this shows that no
  // further change was printed.
  EXPECT_EQ (next_line (), "(nothing)");
  close (out);
  g_spawn_close_pid (pid);
}
} // namespace
