// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// One answer for a file that does not load, whoever asks: the inspector,
// the Python module and the quiet-load recipe all load through
// libtolvane-launcher, so each shows the library's reason, framed its own
// way. One test per caller and file, so that a failure names both.
#include "support.h"

#include <glib.h>

#include "tolvane-launcher.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
enum class Caller
{
  Tool,
  Python,
  Recipe,
};

struct FileCase
{
  const char *name;
  // Makes the file in @tree and gives its path.
  std::string (*make) (const TempTree &tree);
  // The library's reason for the file at @path, or "" for one that loads.
  std::string (*reason) (const std::string &path);
};

const char *const kCallerNames[] = { "Tool", "Python", "Recipe" };

const char kGood[] = "[Desktop Entry]\nType=Application\nName=Notes\n"
                     "Exec=notes\n";

const FileCase kFileCases[] = {
  { "Fifo", [] (const TempTree &tree) { return tree.fifo ("fifo.desktop"); },
    [] (const std::string &) -> std::string { return "Not a regular file"; } },
  { "Folder", [] (const TempTree &tree) { return tree.dir ("folder.desktop"); },
    [] (const std::string &) -> std::string { return g_strerror (EISDIR); } },
  { "NoDesktopGroup",
    [] (const TempTree &tree) {
      return tree.file ("other.desktop", "[Other]\nName=Notes\n");
    },
    [] (const std::string &) -> std::string {
      return "No \"Desktop Entry\" group";
    } },
  { "Missing",
    [] (const TempTree &tree) { return tree.at ("missing.desktop"); },
    [] (const std::string &) -> std::string { return g_strerror (ENOENT); } },
  { "LinkToGood",
    [] (const TempTree &tree) {
      tree.file ("good.desktop", kGood);
      return tree.link ("link.desktop", "good.desktop");
    },
    [] (const std::string &) -> std::string { return ""; } },
  // A sparse file of 1 TiB: every caller stops at the size limit, with the
  // library's own words for it.
  { "Huge",
    [] (const TempTree &tree) {
      std::string path = tree.file ("huge.desktop", kGood);
      EXPECT_EQ (truncate (path.c_str (), G_GINT64_CONSTANT (1) << 40), 0);
      return path;
    },
    [] (const std::string &path) -> std::string {
      g_autoptr (GError) error = NULL;
      g_autoptr (GCorvelEntry) entry =
          tolvane_entry_load (path.c_str (), G_KEY_FILE_NONE, &error);
      EXPECT_EQ (entry, nullptr);
      return error != NULL ? error->message : "";
    } },
};

// A failure names its case, not its bytes.
void
PrintTo (const FileCase &file, std::ostream *os)
{
  *os << file.name;
}
void
PrintTo (Caller caller, std::ostream *os)
{
  *os << kCallerNames[static_cast<int> (caller)];
}

struct Outcome
{
  int status = -1; // the exit status, -1 when it did not exit
  std::string out, err;
};

// Runs @args with @env added to the environment. A compiled program runs
// under the emulator, when the build has one; an alarm ends a child that
// blocks, as opening a FIFO without a writer would.
Outcome
run (std::vector<std::string> args, bool compiled,
     const std::vector<std::pair<const char *, std::string>> &env = {})
{
  const char *wrapper = g_getenv ("TOLVANE_EXE_WRAPPER");
  g_autofree gchar *wrapper_path =
      compiled && wrapper != NULL ? g_find_program_in_path (wrapper) : NULL;
  if (wrapper_path != NULL)
    args.insert (args.begin (), wrapper_path);
  std::vector<const char *> argv;
  for (const std::string &arg : args)
    argv.push_back (arg.c_str ());
  argv.push_back (NULL);
  gchar **envp = g_get_environ ();
  envp = g_environ_setenv (envp, "LC_ALL", "C.UTF-8", TRUE);
  envp = g_environ_setenv (envp, "LANGUAGE", "", TRUE);
  for (const auto &[name, value] : env)
    envp = g_environ_setenv (envp, name, value.c_str (), TRUE);
  g_autofree gchar *out = NULL, *err = NULL;
  gint status = -1;
  g_autoptr (GError) error = NULL;
  bool ran = g_spawn_sync (
      NULL, (gchar **) argv.data (), envp, G_SPAWN_DEFAULT,
      [] (gpointer) { alarm (10); }, NULL, &out, &err, &status, &error);
  g_strfreev (envp);
  Outcome outcome;
  EXPECT_TRUE (ran) << args[0] << ": " << error->message;
  if (!ran)
    return outcome;
  EXPECT_TRUE (WIFEXITED (status))
      << args[0] << " did not exit: status " << status;
  if (WIFEXITED (status))
    outcome.status = WEXITSTATUS (status);
  outcome.out = out;
  outcome.err = err;
  return outcome;
}

// Prints "loads", or the error's class and its reason. A missing file is
// a MissingFileError, which is a LoadError too.
const char kPythonLoad[] = R"(import sys, tolvane
try:
    tolvane.Entry.from_file(sys.argv[1])
    print("loads")
except tolvane.LoadError as error:
    print(f"{type(error).__name__}: {error.message}")
)";

class SameAnswer : public ::testing::TestWithParam<std::tuple<Caller, FileCase>>
{
protected:
  TempTree tree;
};

TEST_P (SameAnswer, GivesTheLibrarysReason)
{
  const auto &[caller, file] = GetParam ();
  std::string path = file.make (tree);
  std::string reason_text = file.reason (path);
  const char *reason = reason_text.empty () ? NULL : reason_text.c_str ();
  switch (caller)
    {
    case Caller::Tool:
      {
        const char *tool = g_getenv ("TOLVANE_INSPECT");
        if (tool == NULL)
          GTEST_SKIP () << "the inspector is not built (-Dinspector)";
        // --argv takes FILE as one file; elsewhere the tool reads a folder
        // as the entries below it, as its manual page says.
        Outcome got = run ({ tool, "--argv", path }, true);
        if (reason == NULL)
          {
            EXPECT_EQ (got.status, 0);
            EXPECT_EQ (got.err, "");
          }
        else
          {
            EXPECT_EQ (got.status, 2);
            EXPECT_EQ (got.err,
                       "tolvane-inspect: " + path + ": " + reason_text + "\n");
            EXPECT_EQ (got.out, "");
          }
        break;
      }
    case Caller::Python:
      {
        const char *python = g_getenv ("TOLVANE_PYTHON");
        if (python == NULL)
          GTEST_SKIP () << "the Python module's tests do not run here: "
                        << g_getenv ("TOLVANE_PYTHON_SKIP");
        Outcome got =
            run ({ python, "-c", kPythonLoad, path }, false,
                 { { "PYTHONPATH", g_getenv ("TOLVANE_PYTHONPATH") },
                   { "LD_LIBRARY_PATH", g_getenv ("TOLVANE_LIBRARY_PATH") },
                   { "PYTHONDONTWRITEBYTECODE", "1" } });
        EXPECT_EQ (got.status, 0);
        EXPECT_EQ (got.err, "");
        std::string kind = reason == NULL ? "loads"
                           : strcmp (file.name, "Missing") == 0
                               ? "MissingFileError: "
                               : "LoadError: ";
        EXPECT_EQ (got.out, kind + (reason != NULL ? reason : "") + "\n");
        break;
      }
    case Caller::Recipe:
      {
        Outcome got = run ({ g_getenv ("TOLVANE_QUIET_LOAD"), path }, true);
        EXPECT_EQ (got.status, 0);
        EXPECT_EQ (got.err, "");
        EXPECT_EQ (got.out,
                   path + ": " +
                       (reason != NULL ? std::string ("skipped: ") + reason
                                       : std::string ("Notes")) +
                       "\n");
        break;
      }
    }
}

// A function of its own: a structured binding's comma would split the
// macro's arguments.
std::string
case_name (const ::testing::TestParamInfo<SameAnswer::ParamType> &info)
{
  return std::string (
             kCallerNames[static_cast<int> (std::get<0> (info.param))]) +
         "_" + std::get<1> (info.param).name;
}

INSTANTIATE_TEST_SUITE_P (
    , SameAnswer,
    ::testing::Combine (::testing::Values (Caller::Tool, Caller::Python,
                                           Caller::Recipe),
                        ::testing::ValuesIn (kFileCases)),
    case_name);

// One set of commands for an Exec line, or one refusal, whoever asks: the
// C function, the inspector's --argv and Python's Entry.exec_argv, each
// shown as the inspector's text shows them, an argument a line and an
// empty line between commands, and a refusal with the library's message.
// The lines hold no byte that the text form escapes.
struct ExecCase
{
  const char *name;
  const char *keys; // after "[Desktop Entry]\nType=Application\n"
  std::vector<std::string> targets;
  bool strict = false;
  const char *type = "Application";
};

const ExecCase kExecCases[] = {
  { "OneCommandPerFile", "Exec=app %f\n", { "/a/one", "file:///a/two" } },
  { "AllFilesInOne", "Exec=app --open %F\n", { "/a/one", "file:///a/two" } },
  { "UrisUnchanged", "Exec=app %U\n", { "https://example.org/", "/a/one" } },
  { "NameIconAndFile",
    "Name=Notes\nIcon=notes\nExec=\"my app\" --name=%c %i %k\n",
    {} },
  { "QuotingAndEscapes", "Exec=app \"a \\\\\"b\\\\\" c\" \"$HOME\"\n", {} },
  { "ShellQuotesLeniently", "Exec=sh -c 'exec app \"$0\"' %u\n", { "/a/one" } },
  { "DeprecatedCodesRemoved", "Exec=app %d %D %n %N %v %m 100%%\n", {} },
  { "NoFileCodeTakesNoFiles", "Exec=app --new-window\n", { "/a/one" } },
  { "CodeInShellQuotesIsQuoted", "Exec=sh -c 'app %f'\n", { "/tmp/x;id" } },
  { "EmptyTargetDropped", "Exec=app %f\n", { "", "/a/one" } },
  { "UnsplitLineRefused", "Exec=rec %\"\n", {} },
  { "NotAnApplication", "Exec=app\n", {}, false, "Link" },
  { "StrictKeepsTheRules", "Exec=app --open %F\n", { "/a/one" }, true },
  { "StrictRefusesCodeInQuotes", "Exec=sh -c \"app %f\"\n", { "/a" }, true },
  { "StrictRefusesReserved", "Exec=app a;b\n", {}, true },
};

void
PrintTo (const ExecCase &c, std::ostream *os)
{
  *os << c.name;
}

// Prints Entry.exec_argv's commands as the inspector's text does, or the
// refusal's message on standard error.
const char kPythonArgv[] = R"(import sys, tolvane
entry = tolvane.Entry.from_file(sys.argv[2])
try:
    commands = entry.exec_argv(*sys.argv[3:], strict=sys.argv[1] == "strict")
except ValueError as error:
    sys.exit(str(error))
sys.stdout.write("\n".join("".join(arg + "\n" for arg in c) for c in commands))
)";

class SameCommands : public ::testing::TestWithParam<ExecCase>
{
protected:
  TempTree tree;
};

TEST_P (SameCommands, AsTheCFunctionGivesThem)
{
  const ExecCase &c = GetParam ();
  std::string path = tree.file (
      "app.desktop",
      "[Desktop Entry]\nType=" + std::string (c.type) + "\n" + c.keys);
  g_autoptr (GError) error = NULL;
  g_autoptr (GCorvelEntry) entry =
      tolvane_entry_load (path.c_str (), G_KEY_FILE_NONE, &error);
  ASSERT_NE (entry, nullptr) << error->message;
  std::vector<const char *> targets;
  for (const std::string &t : c.targets)
    targets.push_back (t.c_str ());
  targets.push_back (NULL);
  g_auto (TolvaneCommands) commands = tolvane_entry_exec_argv (
      entry, NULL, targets.data (), path.c_str (),
      c.strict ? TOLVANE_EXEC_STRICT : TOLVANE_EXEC_NONE, &error);
  std::string want, refusal = commands == NULL ? error->message : "";
  for (gchar ***command = commands; command != NULL && *command != NULL;
       command++)
    {
      if (command != commands)
        want += "\n";
      for (gchar **arg = *command; *arg != NULL; arg++)
        want += std::string (*arg) + "\n";
    }

  std::vector<std::string> tool_args = { "--argv", path };
  if (c.strict)
    tool_args.insert (tool_args.begin () + 1, "--strict");
  std::vector<std::string> python_args = { "-c", kPythonArgv,
                                           c.strict ? "strict" : "lenient",
                                           path };
  for (const std::string &t : c.targets)
    {
      tool_args.push_back (t);
      python_args.push_back (t);
    }
  const char *tool = g_getenv ("TOLVANE_INSPECT");
  if (tool != NULL)
    {
      tool_args.insert (tool_args.begin (), tool);
      Outcome got = run (tool_args, true);
      EXPECT_EQ (got.status, refusal.empty () ? 0 : 2);
      EXPECT_EQ (got.err, refusal.empty () ? ""
                                           : "tolvane-inspect: " + path + ": " +
                                                 refusal + "\n");
      EXPECT_EQ (got.out, want) << "tolvane-inspect --argv";
    }
  const char *python = g_getenv ("TOLVANE_PYTHON");
  if (python != NULL)
    {
      python_args.insert (python_args.begin (), python);
      Outcome got =
          run (python_args, false,
               { { "PYTHONPATH", g_getenv ("TOLVANE_PYTHONPATH") },
                 { "LD_LIBRARY_PATH", g_getenv ("TOLVANE_LIBRARY_PATH") },
                 { "PYTHONDONTWRITEBYTECODE", "1" } });
      EXPECT_EQ (got.status, refusal.empty () ? 0 : 1);
      EXPECT_EQ (got.err, refusal.empty () ? "" : refusal + "\n");
      EXPECT_EQ (got.out, want) << "Entry.exec_argv";
    }
  if (tool == NULL && python == NULL)
    GTEST_SKIP () << "neither the inspector nor the Python module runs here";
}

INSTANTIATE_TEST_SUITE_P (, SameCommands, ::testing::ValuesIn (kExecCases),
                          [] (const ::testing::TestParamInfo<ExecCase> &info) {
                            return std::string (info.param.name);
                          });

// One answer to which applications open a type, whoever asks: the C
// functions, the inspector's --mime and Python's default_for_type and
// apps_for_type, each shown as "default=ID" and "all=ID;ID;", over one
// tree of entries, a user's mimeapps.list and a MIME database.
struct AppsCase
{
  const char *name;
  const char *type;  // as the callers are given it
  const char *for_c; // the type it stands for, which C is asked
  bool for_name = false;
};

const AppsCase kAppsCases[] = {
  { "DefaultFromTheList", "text/plain", "text/plain" },
  { "AnAlias", "application/x-pdf", "application/x-pdf" },
  { "ThroughAParent", "text/x-csrc", "text/x-csrc" },
  { "ASchemeByItsUri", "web://example.org/", "x-scheme-handler/web" },
  { "AFileByItsName", "notes.txt", "text/plain", true },
  { "NoneOpensIt", "image/png", "image/png" },
};

void
PrintTo (const AppsCase &c, std::ostream *os)
{
  *os << c.name;
}

const char kPythonApps[] = R"(import sys, tolvane
kind = tolvane.type_for_name(sys.argv[2]) if sys.argv[1] == "name" else sys.argv[2]
if "://" in kind:
    kind = "x-scheme-handler/" + kind.split(":", 1)[0]
print("default=" + (tolvane.default_for_type(kind) or ""))
print("all=" + "".join(i + ";" for i in tolvane.apps_for_type(kind)))
)";

class SameApps : public ::testing::TestWithParam<AppsCase>
{
protected:
  TempTree tree;
};

TEST_P (SameApps, AsTheCFunctionsGiveThem)
{
  const AppsCase &c = GetParam ();
  auto app = [&] (const char *id, const char *types, const char *more = "") {
    tree.file (std::string ("data/applications/") + id,
               std::string ("[Desktop Entry]\nType=Application\nName=A\n"
                            "Exec=true\nMimeType=") +
                   types + "\n" + more);
  };
  app ("editor.desktop", "text/plain;application/pdf;");
  app ("viewer.desktop", "application/x-pdf;text/plain;");
  app ("browser.desktop", "x-scheme-handler/web;");
  app ("strict.desktop", "text/plain;", "SupportMimeParents=false\n");
  tree.file ("config/mimeapps.list",
             "[Default Applications]\ntext/plain=viewer.desktop;\n");
  tree.file ("data/mime/aliases", "application/x-pdf application/pdf\n");
  tree.file ("data/mime/subclasses", "text/x-csrc text/plain\n");
  tree.file ("data/mime/globs2", "50:text/plain:*.txt\n");
  const std::vector<std::pair<const char *, std::string>> env = {
    { "XDG_DATA_HOME", tree.at ("data") },
    { "XDG_DATA_DIRS", tree.at ("none") },
    { "XDG_CONFIG_HOME", tree.at ("config") },
    { "XDG_CONFIG_DIRS", tree.at ("none") },
    { "XDG_CURRENT_DESKTOP", "" },
  };
  std::vector<std::unique_ptr<ScopedEnv>> set;
  for (const auto &[name, value] : env)
    set.emplace_back (new ScopedEnv (name, value.c_str ()));
  g_autofree gchar *chosen = tolvane_mime_default (c.for_c, NULL);
  g_auto (GStrv) all = tolvane_mime_apps (c.for_c, NULL, TOLVANE_MIME_APPS_ALL);
  std::string want =
      std::string ("default=") + (chosen ? chosen : "") + "\nall=";
  for (gchar **id = all; *id != NULL; id++)
    want += std::string (*id) + ";";
  want += "\n";

  const char *tool = g_getenv ("TOLVANE_INSPECT");
  if (tool != NULL)
    {
      std::vector<std::string> args = { tool, "--mime", c.type };
      if (c.for_name)
        args.insert (args.begin () + 1, "--for-name");
      Outcome got = run (args, true, env);
      EXPECT_EQ (got.status, chosen != NULL ? 0 : 1);
      // A line for each application, its fields apart by tabs: where it
      // stands, then its ID.
      std::string shown_default, shown_all;
      g_auto (GStrv) lines = g_strsplit (got.out.c_str (), "\n", -1);
      for (gchar **line = lines; *line != NULL && **line != '\0'; line++)
        {
          g_auto (GStrv) fields = g_strsplit (*line, "\t", 3);
          ASSERT_GE (g_strv_length (fields), 2u) << *line;
          if (strcmp (fields[0], "default") == 0)
            shown_default = fields[1];
          shown_all += std::string (fields[1]) + ";";
        }
      EXPECT_EQ ("default=" + shown_default + "\nall=" + shown_all + "\n", want)
          << "tolvane-inspect --mime";
    }
  const char *python = g_getenv ("TOLVANE_PYTHON");
  if (python != NULL)
    {
      std::vector<std::pair<const char *, std::string>> py_env = env;
      py_env.push_back ({ "PYTHONPATH", g_getenv ("TOLVANE_PYTHONPATH") });
      py_env.push_back (
          { "LD_LIBRARY_PATH", g_getenv ("TOLVANE_LIBRARY_PATH") });
      py_env.push_back ({ "PYTHONDONTWRITEBYTECODE", "1" });
      Outcome got = run (
          { python, "-c", kPythonApps, c.for_name ? "name" : "type", c.type },
          false, py_env);
      EXPECT_EQ (got.status, 0) << got.err;
      EXPECT_EQ (got.out, want) << "default_for_type and apps_for_type";
    }
  if (tool == NULL && python == NULL)
    GTEST_SKIP () << "neither the inspector nor the Python module runs here";
}

INSTANTIATE_TEST_SUITE_P (, SameApps, ::testing::ValuesIn (kAppsCases),
                          [] (const ::testing::TestParamInfo<AppsCase> &info) {
                            return std::string (info.param.name);
                          });
} // namespace
