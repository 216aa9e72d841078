// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The Exec line against GIO's launch. Each case is an entry whose program
// is exec-recorder, which writes the arguments it was started with to a
// file named by its process ID. In a process of its own (GLib keeps what
// it reads of the environment), started as --case=NAME with a clean
// environment and no session bus, GIO launches the entry with the case's
// targets, g_desktop_app_info_launch_uris_as_manager() naming each
// process in the order it starts them; the child waits for each, reads
// what it recorded, and prints it beside what tolvane_entry_exec_argv()
// gives. Every case where the two differ names the rule that decides.
#include "support.h"
#include "tolvane-launcher.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <cstring>

#include <sys/types.h>
#include <sys/wait.h>

namespace
{
struct ExecGioCase
{
  const char *name;
  // After "Exec="; "$R" is the recorder, "$T" the case's folder.
  const char *exec;
  // The targets, with "$T" for the case's folder.
  std::vector<const char *> targets = {};
  // More lines of the "Desktop Entry" group.
  const char *lines = "Name=App\nIcon=tolvane-app\n";
  // The action to launch instead of the application, whose Exec is this
  // case's; the application's own is "$R".
  const char *action = NULL;
  // What the entry's Actions lists, when not the action alone.
  const char *actions = NULL;
  // The entry's Type.
  const char *type = "Application";
  // Why GIO starts another command, and by which rule; empty when the two
  // agree.
  const char *differs = "";
  friend void PrintTo (const ExecGioCase &c, std::ostream *os)
  {
    *os << c.name;
  }
};

const char *const kFileA = "file://$T/a%20b";
const char *const kFileB = "file://$T/b";
const char *const kWeb = "https://example.org/x";

const ExecGioCase kCases[] = {
  { .name = "plain", .exec = "$R -a b" },
  { .name = "quoting",
    .exec = R"($R "a b" "\\"q\\" \\$x \\`y\\`" "a\\\\b" --n="A B")" },
  { .name = "f per target", .exec = "$R %f", .targets = { kFileA, kFileB } },
  { .name = "f without a target", .exec = "$R %f" },
  { .name = "f twice",
    .exec = "$R %f %f",
    .targets = { kFileA, kFileB, kFileA } },
  { .name = "f not local", .exec = "$R %f", .targets = { kWeb, kFileA } },
  { .name = "f fragment", .exec = "$R %f", .targets = { "file://$T/b#top" } },
  { .name = "F", .exec = "$R %F", .targets = { kFileA, kWeb, kFileB } },
  { .name = "F without a target", .exec = "$R --x %F" },
  { .name = "F inside an argument",
    .exec = "$R --files=%F",
    .targets = { kFileA, kFileB } },
  { .name = "u not local", .exec = "$R %u", .targets = { kWeb, kWeb } },
  { .name = "u with a fragment",
    .exec = "$R %u",
    .targets = { "file://$T/b#top" } },
  { .name = "u without a target", .exec = "$R %u" },
  { .name = "U without a target", .exec = "$R %U" },
  { .name = "f then u", .exec = "$R %f %u", .targets = { kFileA, kWeb } },
  { .name = "i c k", .exec = "$R %i %c %k" },
  { .name = "i without Icon", .exec = "$R %i", .lines = "Name=App\n" },
  { .name = "c with quotes",
    .exec = "$R %c",
    .lines = "Name=A \"B\" 'C' $D\n" },
  { .name = "percent", .exec = "$R 100%% \"50%%\"" },
  { .name = "unknown code", .exec = "$R %x y" },
  { .name = "field code inside double quotes",
    .exec = R"($R "x %f y")",
    .targets = { kFileA } },
  { .name = "field code inside single quotes, no target",
    .exec = "$R 'x %f' %c" },
  { .name = "single quotes backslash comment",
    .exec = R"($R 'a b' c\\ d e\\ #f)" },
  // g_desktop_app_info_launch_action () takes no targets.
  { .name = "action", .exec = "$R --new %c %i %k", .action = "new" },
  { .name = "unterminated quote", .exec = R"($R "a)" },
  { .name = "empty program", .exec = R"("" $R)" },
  { .name = "target with a leading dash",
    .exec = "$R %u",
    .targets = { "--output=/etc/passwd" } },
  { .name = "empty targets", .exec = "$R %F", .targets = { "", kFileA, "" } },
  { .name = "percent before a quote", .exec = R"($R %")" },
  { .name = "unlisted action",
    .exec = "$R --new",
    .action = "new",
    .actions = "other;" },
  { .name = "Type Link", .exec = "$R", .type = "Link" },
  { .name = "argument past 128 KiB",
    .exec = "$R %c%c%c",
    .lines = "Name=$N\n" },

  // ---- Where the rules decide otherwise ----
  { .name = "u file URI",
    .exec = "$R %u",
    .targets = { kFileA },
    .differs = "%u passes each target unchanged; GIO passes a local file "
               "URI as its path" },
  { .name = "U file URIs",
    .exec = "$R %U",
    .targets = { kFileA, kWeb },
    .differs = "%U passes each target unchanged; GIO passes a local file "
               "URI as its path" },
  { .name = "no file code",
    .exec = "$R --new",
    .targets = { kFileA, kFileB },
    .differs = "a line without %f, %F, %u or %U opens no file, so the "
               "targets are not added; GIO adds them as %f would" },
  { .name = "deprecated codes",
    .exec = "$R %d %D %n %N %v %m x",
    .targets = { kFileA },
    .differs = "the deprecated field codes are removed; GIO expands %d, %D, "
               "%n and %N into folders and names" },
  { .name = "i with empty Icon",
    .exec = "$R %i",
    .lines = "Name=App\nIcon=\n",
    .differs = "%i gives nothing for an empty Icon; GIO gives --icon and an "
               "empty argument" },
  { .name = "i with an image name",
    .exec = "$R %i",
    .lines = "Name=App\nIcon=tolvane-app.png\n",
    .differs = "%i gives the Icon value; GIO drops its .png ending" },
  { .name = "f local path",
    .exec = "$R %f",
    .targets = { "$T/c" },
    .differs = "a target may be a local path; GIO takes URIs only and "
               "leaves the path out of %f" },
  { .name = "comment ending the line",
    .exec = "$R #",
    .differs = "a # that starts a comment at the end of the line is an "
               "empty comment; GIO refuses the line" },
  { .name = "empty targets for U",
    .exec = "$R %U",
    .targets = { "", kWeb, "" },
    .differs = "an empty target names nothing and is dropped, as GIO drops "
               "it from %F; GIO passes it to %U as an empty argument" },
  { .name = "empty targets for f",
    .exec = "$R %f",
    .targets = { "", kFileA, "" },
    .differs = "an empty target names nothing and is dropped, as GIO drops "
               "it from %F; for %f GIO starts a command for it, without it" },
  { .name = "field code inside single quotes",
    .exec = "$R 'x %f' %c",
    .targets = { kFileA },
    .differs = "a value inside quotes is quoted for the shell text it "
               "stands in, so that it stays one word of it; GIO's own "
               "quotes end the quotes around them, and the value's space "
               "splits the argument" },
  { .name = "target with a quote inside double quotes",
    .exec = R"($R "x %f y")",
    .targets = { "file://$T/a%22b" },
    .differs = "a value inside quotes is quoted for the shell text it "
               "stands in; in GIO its double quote ends the line's, and "
               "the line no longer splits" },
  { .name = "hash after a code that gives nothing",
    .exec = "$R %f#x",
    .differs = "a field code counts as a character before a #, whatever "
               "it gives, so the # starts no comment; GIO's comment starts "
               "where the code gave nothing" },
  { .name = "backslash before a code",
    .exec = R"($R \\%f x)",
    .targets = { kFileA },
    .differs = "a backslash before a field code is dropped, as the value "
               "is taken as it is anyway; in GIO it escapes the value's "
               "opening quote, and the line no longer splits" },
  { .name = "target that would run a command",
    .exec = "$R 'true %f'",
    .targets = { "file://$T/x%27%3Bid%3B%27" },
    .differs = "a value inside quotes is quoted for the shell text it "
               "stands in, so sh -c would read it back whole; in GIO the "
               "value's quotes end the line's, and sh -c would run id" },
};

// @value with "$T", "$R" (the recorder) and "$N" (a name of 64 KiB)
// replaced. The recorder is one quoted word, as the checkout's path may
// hold a space.
std::string
expand (const char *value, const std::string &tree)
{
  const char *recorder = g_getenv ("TOLVANE_EXEC_RECORDER");
  std::string word =
      "\"" + std::string (recorder != NULL ? recorder : "") + "\"";
  return expand_tree (
      value, tree, { { "$R", word }, { "$N", std::string (64 * 1024, 'n') } });
}

std::string
entry_text (const ExecGioCase &c, const std::string &tree)
{
  std::string text = std::string ("[Desktop Entry]\nType=") + c.type +
                     "\nStartupNotify=false\n" + expand (c.lines, tree);
  if (c.action == NULL)
    return text + "Exec=" + expand (c.exec, tree) + "\n";
  return text + "Exec=" + expand ("$R", tree) + "\nActions=" +
         (c.actions != NULL ? c.actions : c.action + std::string (";")) +
         "\n\n[Desktop Action " + c.action +
         "]\nName=Action\nExec=" + expand (c.exec, tree) + "\n";
}

// A command as one line, "$R" for the recorder and "$T" for the folder:
// <arg><arg>...
std::string
shown (gchar **argv, const std::string &tree)
{
  const char *recorder = g_getenv ("TOLVANE_EXEC_RECORDER");
  std::string line;
  for (gchar **arg = argv; *arg != NULL; arg++)
    {
      std::string a = *arg;
      if (recorder != NULL && a == recorder)
        a = "$R";
      line += "<" + shown_tree (a, tree) + ">";
    }
  return line;
}

// What exec-recorder wrote for process @pid, or NULL.
gchar **
recorded (const std::string &folder, GPid pid)
{
  std::string path = folder + "/" + std::to_string (pid);
  gchar *data = NULL;
  gsize size = 0;
  if (!g_file_get_contents (path.c_str (), &data, &size, NULL))
    return NULL;
  GPtrArray *args = g_ptr_array_new ();
  for (gsize at = 0; at < size; at += strlen (data + at) + 1)
    g_ptr_array_add (args, g_strdup (data + at));
  g_ptr_array_add (args, NULL);
  g_free (data);
  return reinterpret_cast<gchar **> (g_ptr_array_free (args, FALSE));
}

void
collect_pid (GDesktopAppInfo *, GPid pid, gpointer user_data)
{
  static_cast<std::vector<GPid> *> (user_data)->push_back (pid);
}

// An action's launch names no process: its one record is awaited, for at
// most ten seconds.
GPid
await_record (const std::string &folder)
{
  for (int tries = 0; tries < 1000; tries++)
    {
      if (GDir *dir = g_dir_open (folder.c_str (), 0, NULL))
        {
          GPid pid = 0;
          while (const gchar *name = g_dir_read_name (dir))
            if (*name != '.')
              pid = atoi (name);
          g_dir_close (dir);
          if (pid != 0)
            return pid;
        }
      g_usleep (10 * 1000);
    }
  return 0;
}

void
print_gio (const ExecGioCase &c, const std::string &tree,
           const std::string &path, GList *uris)
{
  std::string folder = tree + "/record";
  g_autoptr (GError) error = NULL;
  g_autoptr (GDesktopAppInfo) info =
      g_desktop_app_info_new_from_filename (path.c_str ());
  if (info == NULL)
    {
      printf ("gio\tfails\nnote\tGIO does not load the entry\n");
      return;
    }
  g_autoptr (GAppLaunchContext) context = g_app_launch_context_new ();
  std::vector<GPid> pids;
  if (c.action != NULL &&
      !g_strv_contains (g_desktop_app_info_list_actions (info), c.action))
    printf ("gio\tfails\nnote\tGIO lists no such action, and will not "
            "launch it\n");
  else if (c.action != NULL)
    {
      g_desktop_app_info_launch_action (info, c.action, context);
      GPid pid = await_record (folder);
      if (pid != 0)
        pids.push_back (pid);
    }
  else if (!g_desktop_app_info_launch_uris_as_manager (
               info, uris, context, G_SPAWN_DO_NOT_REAP_CHILD, NULL, NULL,
               collect_pid, &pids, &error))
    printf ("gio\tfails\nnote\tGIO: %s\n", error->message);
  for (GPid pid : pids)
    {
      if (c.action == NULL)
        waitpid (pid, NULL, 0);
      g_auto (GStrv) argv = recorded (folder, pid);
      printf ("gio\t%s\n",
              argv != NULL ? shown (argv, tree).c_str () : "no record");
    }
}

void
print_library (const ExecGioCase &c, const std::string &tree,
               const std::string &path, const std::vector<std::string> &uris)
{
  std::vector<const char *> targets;
  for (const std::string &uri : uris)
    targets.push_back (uri.c_str ());
  targets.push_back (NULL);
  g_autoptr (GError) error = NULL;
  GCorvelEntry *entry =
      tolvane_entry_load (path.c_str (), G_KEY_FILE_NONE, &error);
  if (entry == NULL)
    {
      printf ("lib\tfails\nnote\tthe library: %s\n", error->message);
      return;
    }
  std::string group =
      c.action != NULL ? std::string ("Desktop Action ") + c.action : "";
  gchar ***commands = tolvane_entry_exec_argv (
      entry, c.action != NULL ? group.c_str () : NULL, targets.data (),
      path.c_str (), TOLVANE_EXEC_NONE, &error);
  g_corvel_entry_unref (entry);
  if (commands == NULL)
    {
      printf ("lib\tfails\nnote\tthe library: %s\n", error->message);
      return;
    }
  for (gchar ***command = commands; *command != NULL; command++)
    printf ("lib\t%s\n", shown (*command, tree).c_str ());
  tolvane_exec_argv_free (commands);
}

// The child: both answers on standard output.
int
run_child (const char *name, const char *tree)
{
  const ExecGioCase *c = find_case (kCases, name);
  if (c == NULL || tree == NULL)
    {
      fprintf (stderr, "no case named '%s', or no --tree\n", name);
      return 2;
    }
  std::string path = std::string (tree) + "/case.desktop";
  std::vector<std::string> uris;
  GList *list = NULL;
  for (const char *target : c->targets)
    uris.push_back (expand (target, tree));
  for (const std::string &uri : uris)
    list = g_list_append (list, const_cast<char *> (uri.c_str ()));
  print_gio (*c, tree, path, list);
  g_list_free (list);
  print_library (*c, tree, path, uris);
  return 0;
}

// Only what the case needs, and what the test setups give every test (the
// sanitizers' options, GLib's debugging, the locale). No session bus: no
// address, a runtime folder without one, no display.
gchar **
child_environment (const TempTree &f)
{
  gchar **env = case_environment ({ "TOLVANE_EXEC_RECORDER" });
  const std::pair<const char *, std::string> set[] = {
    { "HOME", f.at ("home") },
    { "XDG_DATA_HOME", f.at ("home") },
    { "XDG_DATA_DIRS", f.at ("home") },
    { "XDG_CONFIG_HOME", f.at ("home") },
    { "XDG_CONFIG_DIRS", f.at ("home") },
    { "XDG_CACHE_HOME", f.at ("home") },
    { "XDG_RUNTIME_DIR", f.at ("runtime") },
    { "PATH", "/usr/bin:/bin" },
    { "GIO_USE_VFS", "local" },
    { "GIO_MODULE_DIR", f.at ("no-modules") },
    { "GSETTINGS_BACKEND", "memory" },
    { "TOLVANE_EXEC_RECORD", f.at ("record") },
  };
  for (const auto &[name, value] : set)
    env = g_environ_setenv (env, name, value.c_str (), TRUE);
  return env;
}

class ExecGio : public ::testing::TestWithParam<ExecGioCase>
{
protected:
  // The child's lines; the notes are the other ones.
  ChildAnswers ask (const TempTree &f)
  {
    g_auto (GStrv) env = child_environment (f);
    return split_answers (run_case (GetParam ().name, f.path (), env));
  }
};

TEST_P (ExecGio, SameCommandsButTheNamedDifferences)
{
  if (const char *wrapper = g_getenv ("TOLVANE_EXE_WRAPPER"))
    GTEST_SKIP () << "GIO starts the recorder directly, and " << wrapper
                  << " would have to start it";
  ASSERT_NE (g_getenv ("TOLVANE_EXEC_RECORDER"), nullptr)
      << "meson test names the recorder";

  const ExecGioCase &c = GetParam ();
  TempTree f;
  for (const char *sub : { "record", "runtime", "no-modules", "home" })
    f.dir (sub);
  std::string text = entry_text (c, f.path ());
  ASSERT_TRUE (g_file_set_contents (f.at ("case.desktop").c_str (),
                                    text.c_str (), -1, NULL));

  ChildAnswers a = ask (f);
  SCOPED_TRACE (std::string ("GIO's commands:\n") + joined (a.gio) +
                "the library's commands:\n" + joined (a.lib) +
                (a.other.empty () ? "" : joined (a.other)) +
                (*c.differs ? std::string ("differs: ") + c.differs
                            : std::string ("they agree")));
  EXPECT_FALSE (a.lib.empty ());
  if (*c.differs == '\0')
    EXPECT_EQ (a.gio, a.lib);
  else
    EXPECT_NE (a.gio, a.lib);
}

INSTANTIATE_TEST_SUITE_P (Launcher, ExecGio, ::testing::ValuesIn (kCases),
                          CaseName ());
} // namespace

int
main (int argc, char **argv)
{
  return case_main (argc, argv, run_child);
}
