// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The inspector as its users run it: a table of argument lines with what
// each prints and its exit status, over the bundled example and a folder
// of small files (FIFOs and links to folders among them); the one answer
// every mode gives for a file that does not load; the commands of --argv
// against the launcher library's own; then its JSON, a binary file, the
// walk and its manual page.
#include "corpus.h"
#include "support.h"
#include "tolvane-launcher.h"

#include <gio/gio.h>
#include <json-glib/json-glib.h>

#include <algorithm>
#include <map>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;

namespace
{
// What a child left behind. A status of -1 means that it did not start, or that it ended by a
// signal instead of exiting, which includes the kill after the time limit; exit statuses are 0 to
// 255, so the two cannot be mixed up.
struct Outcome
{
  int status;
  std::string out, err;
};

using Env = std::map<std::string, std::string>;

// How a program is started besides its arguments.
struct Spawn
{
  // Laid over the environment of the test program, which the child inherits. A variable that a
  // test does not name keeps the value it has there, so a test that depends on the XDG folders or
  // on the language has to set them itself.
  Env env = {};
  // Used when neither terminal nor in_path is set. Left empty, the child still gets a pipe, one
  // that is at its end from the start, which is not the same input as a terminal or /dev/null.
  std::string in = "";            // standard input, through a pipe
  bool terminal = false;          // standard input is a terminal instead
  const char *in_path = nullptr;  // standard input is this file instead
  const char *out_path = nullptr; // standard output goes to this file
  std::string cwd = "";
};

// How long a child may run.
const guint kChildSeconds = 5;

// Runs @argv[0] with the rest of @argv.
Outcome
run (std::vector<std::string> argv, const Spawn &how = {})
{
  // A launcher takes one direction per stream. The pipe flag for standard input is therefore left
  // out when a terminal or a file takes its place, and the one for standard output when that goes
  // to a file; GLib refuses a file path or descriptor on a launcher whose flags already direct
  // that stream. Standard error is piped in all cases, so a message is there to compare whatever
  // else was asked for.
  int flags = G_SUBPROCESS_FLAGS_STDERR_PIPE;
  if (!how.terminal && how.in_path == NULL)
    flags |= G_SUBPROCESS_FLAGS_STDIN_PIPE;
  if (how.out_path == NULL)
    flags |= G_SUBPROCESS_FLAGS_STDOUT_PIPE;
  g_autoptr (GSubprocessLauncher) launcher =
      g_subprocess_launcher_new (static_cast<GSubprocessFlags> (flags));
  // TRUE overwrites a value inherited from the test program, which matters for variables such as
  // TOLVANE_EXAMPLE that the tests themselves run with.
  for (const auto &[name, value] : how.env)
    g_subprocess_launcher_setenv (launcher, name.c_str (), value.c_str (),
                                  TRUE);
  if (!how.cwd.empty ())
    g_subprocess_launcher_set_cwd (launcher, how.cwd.c_str ());
  if (how.out_path != NULL)
    g_subprocess_launcher_set_stdout_file_path (launcher, how.out_path);
  if (how.in_path != NULL)
    g_subprocess_launcher_set_stdin_file_path (launcher, how.in_path);
  int terminal = -1;
  if (how.terminal)
    {
      // The test holds the controlling side of a pseudo-terminal and the child gets the other side
      // as its standard input. grantpt and unlockpt have to come before the other side is opened
      // by its name. O_NOCTTY on both opens keeps the terminal from becoming the controlling
      // terminal of the test program.
      terminal = posix_openpt (O_RDWR | O_NOCTTY);
      EXPECT_GE (terminal, 0);
      EXPECT_EQ (grantpt (terminal), 0);
      EXPECT_EQ (unlockpt (terminal), 0);
      // The launcher owns this descriptor from here on, so it is not closed below; only the
      // controlling side is. Nothing is written to that side, so a child that did read from its
      // terminal would wait until the time limit ends it.
      g_subprocess_launcher_take_stdin_fd (
          launcher, open (ptsname (terminal), O_RDWR | O_NOCTTY));
    }
  // The pointers lead into the strings of argv, which is a copy of the caller's vector and lives
  // until the function returns. The array ends with a null pointer, as spawnv expects.
  std::vector<const char *> args;
  for (const std::string &a : argv)
    args.push_back (a.c_str ());
  args.push_back (nullptr);
  g_autoptr (GError) error = NULL;
  g_autoptr (GSubprocess) child =
      g_subprocess_launcher_spawnv (launcher, args.data (), &error);
  if (child == NULL)
    {
      ADD_FAILURE () << escaped (argv[0]) << ": " << error->message;
      return { -1, "", "" };
    }
  // GSubprocess takes input bytes only for a child whose standard input is a pipe, so this is NULL
  // for a terminal or a file. It has to follow the same condition as the flags above. The length
  // is given, so an input with NUL bytes reaches the child whole.
  g_autoptr (GBytes) input = how.terminal || how.in_path != NULL
                                 ? NULL
                                 : g_bytes_new (how.in.data (), how.in.size ());
  // A child that hangs is killed, so that the test fails instead of
  // waiting for meson's timeout.
  struct Wait
  {
    // Shared by the two callbacks and the loop below. It lives on the stack, which holds because
    // the loop does not end before done is set and the timer is destroyed before the function
    // returns, so no callback can run after it is gone.
    GBytes *out = nullptr, *err = nullptr;
    GError *error = nullptr;
    bool done = false, late = false;
  } wait;
  // A context of its own, so that waiting here dispatches nothing but this child and its timer. It
  // has to be the thread's default before the asynchronous call starts, since that call delivers
  // its result to the context that is the default at that moment.
  g_autoptr (GMainContext) context = g_main_context_new ();
  g_main_context_push_thread_default (context);
  g_subprocess_communicate_async (
      child, input, NULL,
      [] (GObject *source, GAsyncResult *result, gpointer data) {
        Wait *w = static_cast<Wait *> (data);
        // The finish call fills out, err and error and hands them over to this function, which
        // frees them below. It runs on failure as well, so done is set in either case and the loop
        // ends.
        g_subprocess_communicate_finish (G_SUBPROCESS (source), result, &w->out,
                                         &w->err, &w->error);
        w->done = true;
      },
      &wait);
  // The timer does no more than set a flag; the loop does the killing. G_SOURCE_REMOVE makes it
  // fire once.
  GSource *timer = g_timeout_source_new_seconds (kChildSeconds);
  g_source_set_callback (
      timer,
      [] (gpointer data) {
        static_cast<Wait *> (data)->late = true;
        return G_SOURCE_REMOVE;
      },
      &wait, NULL);
  g_source_attach (timer, context);
  bool killed = false;
  while (!wait.done)
    {
      // Blocks until the child's result or the timer is ready, so the loop does not spin. After a
      // kill it keeps going round until the communication ends, so what the child wrote before it
      // was killed is still collected for the failure output.
      g_main_context_iteration (context, TRUE);
      // late stays true once it is set. Without the second flag, each further turn of the loop
      // would report the same failure again and signal the child again.
      if (wait.late && !killed)
        {
          ADD_FAILURE () << escaped (argv.back ()) << ": still running after "
                         << kChildSeconds << " s; killed";
          g_subprocess_force_exit (child);
          killed = true;
        }
    }
  // Detaches the timer from the context if it has not fired, and does no harm if it has. The unref
  // then drops the reference from g_timeout_source_new_seconds; the one that the context took on
  // attaching goes with the detachment.
  g_source_destroy (timer);
  g_source_unref (timer);
  g_main_context_pop_thread_default (context);
  // Ownership of both buffers moves to these variables. Standard output is NULL when it went to a
  // file, which the conversion below turns into an empty string.
  g_autoptr (GBytes) out = wait.out, err = wait.err;
  EXPECT_EQ (wait.error, nullptr) << wait.error->message;
  g_clear_error (&wait.error);
  // Closed only now that the child is done: closing this side earlier would hang up the terminal
  // under the child.
  if (terminal >= 0)
    close (terminal);
  // Copies by length and not up to the first NUL, since the output of -z holds NULs between its
  // arguments. GBytes may give a null pointer for no bytes, so that case is replaced by an empty
  // literal with a length of 0.
  auto text = [] (GBytes *b) {
    gsize n = 0;
    const char *data =
        b ? static_cast<const char *> (g_bytes_get_data (b, &n)) : NULL;
    return std::string (data ? data : "", n);
  };
  // The exit status may be asked for only when the child exited by itself; for one ended by a
  // signal GLib treats the question as a programming error, hence the check first and -1
  // otherwise.
  return { g_subprocess_get_if_exited (child)
               ? g_subprocess_get_exit_status (child)
               : -1,
           text (out), text (err) };
}

// The inspector's command line: @prefix (such as a command that drops
// privileges), the emulator when there is one, the program, @args.
Strv
inspect_argv (const Strv &args, const Strv &prefix = {})
{
  // The order matters: each program in front starts the rest of the line as its own command. With
  // a limit prefix and an emulator the line reads: shell, its script, emulator, inspector,
  // arguments. Leaving args out gives just the command, to which callers such as the completion
  // test add their own.
  Strv argv = prefix;
  if (const char *wrapper = g_getenv ("TOLVANE_EXE_WRAPPER"))
    argv.push_back (wrapper);
  // TOLVANE_INSPECT has to be set in the environment of the tests, since a std::string cannot be
  // made from a null pointer. The emulator's variable is optional and is checked.
  argv.push_back (g_getenv ("TOLVANE_INSPECT"));
  argv.insert (argv.end (), args.begin (), args.end ());
  return argv;
}

Outcome
inspect (const Strv &args, const Spawn &how = {})
{
  return run (inspect_argv (args), how);
}

// @word as one word of shell text.
std::string
shell_quoted (const std::string &word)
{
  // Quoting makes a word such as /a b into '/a b', so the shell reads it back as one word. The
  // GLib string is copied into the returned std::string before it is freed.
  g_autofree gchar *quoted = g_shell_quote (word.c_str ());
  return quoted;
}

std::string
replace_all (std::string s, const std::string &from, const std::string &to)
{
  // The search goes on behind the inserted text, so a replacement that contains what it replaces
  // does not loop: doubling the backslashes of a\b finds one at 1, puts two there and continues at
  // 3.
  for (size_t at = s.find (from); at != std::string::npos;
       at = s.find (from, at + to.size ()))
    s.replace (at, from.size (), to);
  return s;
}

// Expects @text to hold @parts in this order; with @whole, to be exactly
// their concatenation. No parts means empty.
void
expect_holds (const char *what, const std::string &text, const Strv &parts,
              bool whole)
{
  // An empty list of parts means that the stream must be empty, with or without whole. A case that
  // expects trouble but names no err therefore fails on the message, and one that prints by
  // surprise fails on stdout. With whole, parts are a way to split a long text: "a" and "b" expect
  // exactly "ab".
  if (whole || parts.empty ())
    {
      std::string all;
      for (const std::string &p : parts)
        all += p;
      EXPECT_EQ (text, all) << what;
      return;
    }
  size_t at = 0;
  for (const std::string &p : parts)
    {
      size_t found = text.find (p, at);
      EXPECT_NE (found, std::string::npos)
          << what << " lacks, in order: " << escaped (p) << "\n"
          << what << ":\n"
          << escaped (text);
      // Each search starts behind the part found before, which is what checks the order: for the
      // parts x and y in the text "y x", x is found at 2, the search goes on at 3, and y is
      // reported as missing. After a miss the position stays, so the remaining parts are still
      // looked for from the same place.
      at = found == std::string::npos ? at : found + p.size ();
    }
}

// The caller owns the node and has to free it. It is copied because the parser's own tree goes
// away with the parser at the end of this function. Text that leaves the parser without a root
// gives a JSON null node instead of a null pointer, so callers can test the type of the result
// straight away.
JsonNode *
parse (const std::string &text)
{
  g_autoptr (JsonParser) parser = json_parser_new ();
  EXPECT_TRUE (json_parser_load_from_data (parser, text.c_str (), -1, NULL))
      << escaped (text);
  JsonNode *root = json_parser_get_root (parser);
  return root ? json_node_copy (root) : json_node_new (JSON_NODE_NULL);
}

// The folder of small files the tests read; "@T@" in a case stands for
// it, "@EX@" for the bundled example.
class Inspector : public ::testing::Test
{
public:
  static void SetUpTestSuite ()
  {
    // GoogleTest runs this once for each suite, and the parameterized fixtures derived from this
    // class are suites of their own, so each of them starts with a freshly built tree. Within a
    // suite the tests share it: a test that adds a file changes what the later ones see, and
    // should keep out of the folders that are walked.
    tree = new TempTree ();
    const std::pair<const char *, std::string> files[] = {
      { "quotes.desktop", "[Desktop Entry]\nName=Quotes\n"
                          "Exec=sh -c \"echo hi\" \\\\ 'x'\n"
                          "Comment=tab\\there\\nnext \x1b[31mred\\r\xc2\x85"
                          "end\n"
                          "Categories=a\\tb;c\x1b;\n" },
      { "-x.desktop", "[Desktop Entry]\nExec=dash\n" },
      { "empty.desktop", "" },
      { "no-desktop-group.desktop", "[Other]\nName=x\n" },
      // The application groups, against their order in the file.
      { "tarnhold.desktop",
        "[Desktop Entry]\n[Tarnhold]\nApplicationName=t\n" },
      { "x-tarnhold.desktop", "[Desktop Entry]\n[Tarnhold]\n"
                              "[X-Tarnhold]\nApplicationName=x\n" },
      { "x-application.desktop", "[Desktop Entry]\n[X-Tarnhold]\n"
                                 "[X-Application]\nApplicationName=a\n" },
      { "folder/b.desktop", "[Desktop Entry]\nName=B\n" },
      { "folder/sub/a.desktop", "[Desktop Entry]\nName=A\n" },
      { "folder/notes.txt", "[Desktop Entry]\nName=not a desktop file\n" },
      { "folder/a.desktop~", "[Desktop Entry]\nName=a backup\n" },
      { "folder/b.desktop.bak", "[Desktop Entry]\nName=a backup\n" },
      // Beside a FIFO of the same kind of name.
      { "fifo/good.desktop",
        "[Desktop Entry]\nType=Application\nName=G\nExec=good %u\n" },
      { "fifo-apps/applications/good.desktop", "[Desktop Entry]\nName=G\n" },
      // Which application opens a type.
      { "mime/applications/csrc.desktop",
        "[Desktop Entry]\nType=Application\nName=C\nExec=c %f\n"
        "MimeType=text/x-csrc;\n" },
      { "mime/applications/viewer.desktop",
        "[Desktop Entry]\nType=Application\nName=V\nExec=v %f\n"
        "MimeType=text/plain;x-scheme-handler/tarn;\n" },
      { "mime/mime/subclasses", "text/x-csrc text/plain\n" },
      { "mime/mime/globs2", "50:text/x-csrc:*.c\n" },
      // Defaults and an addition from the user's list, a system one and a
      // desktop's own, for an entry in a second folder.
      { "mime-more/applications/editor.desktop",
        "[Desktop Entry]\nType=Application\nName=E\nExec=e %f\n"
        "MimeType=text/plain;image/png;x-scheme-handler/tarn;\n" },
      { "mime-user/mimeapps.list",
        "[Default Applications]\ntext/plain=editor.desktop;\n"
        "[Added Associations]\nimage/png=viewer.desktop;\n" },
      { "mime-sys/mimeapps.list",
        "[Default Applications]\nimage/png=editor.desktop;\n"
        "x-scheme-handler/tarn=viewer.desktop;\n" },
      { "mime-sys/vorlo-mimeapps.list",
        "[Default Applications]\nx-scheme-handler/tarn=editor.desktop;\n" },
      // Links to folders beside them, among them a loop of one link and a
      // loop of two.
      { "links/applications/x.desktop", "[Desktop Entry]\nName=X\n" },
      { "links/applications/sub/y.desktop", "[Desktop Entry]\nName=Y\n" },
      { "links/applications/p/q.desktop", "[Desktop Entry]\nName=Q\n" },
      { "links/applications/r/.keep", "" },
      // Three entries in two folders; "kde/two.desktop" and
      // "kde-two.desktop" share the ID kde-two.desktop.
      { "high/applications/kde/two.desktop",
        "[Desktop Entry]\nType=Application\nName=Two high\nName[de]=Zwei\n"
        "[X-Application]\nOrganizationName=org.example\n"
        "ApplicationName=Two\n" },
      { "low/applications/kde-two.desktop",
        "[Desktop Entry]\nType=Application\nName=Two low\nNoDisplay=true\n" },
      { "low/applications/one.desktop",
        "[Desktop Entry]\nType=Link\nName=One\nHidden=true\n" },
      // What the current desktops and TryExec make of should-show.
      { "show/applications/only.desktop",
        "[Desktop Entry]\nType=Application\nName=Only\nOnlyShowIn=Vorlo;\n" },
      { "show/applications/not.desktop",
        "[Desktop Entry]\nType=Application\nName=Not\nNotShowIn=Vorlo;\n" },
      { "show/applications/try.desktop",
        "[Desktop Entry]\nType=Application\nName=Try\n"
        "TryExec=/nonexistent/tolvane-try\n" },
      // The user's a.desktop hides the system's; sub/ is not read.
      { "config/autostart/a.desktop",
        "[Desktop Entry]\nType=Application\nName=A user\nNoDisplay=true\n" },
      { "config/autostart/hidden.desktop",
        "[Desktop Entry]\nType=Application\nName=H\nHidden=true\n" },
      { "config/autostart/sub/b.desktop",
        "[Desktop Entry]\nType=Application\nName=B\n" },
      { "sys/autostart/a.desktop",
        "[Desktop Entry]\nType=Application\nName=A system\n" },
      { "sys/autostart/c.desktop",
        "[Desktop Entry]\nType=Application\nName=C\nOnlyShowIn=Vorlo;\n" },
      { "dangling/applications/here.desktop", "[Desktop Entry]\nName=H\n" },
      { "argv/app.desktop",
        "[Desktop Entry]\nType=Application\nExec=app --name=\"A B\" %f\n" },
      { "argv/escape.desktop",
        "[Desktop Entry]\nType=Application\nExec=app \"a\\nb\" %u\n" },
      { "argv/k.desktop", "[Desktop Entry]\nType=Application\nExec=app %k\n" },
      { "argv/bad.desktop",
        "[Desktop Entry]\nType=Application\nExec=app \"open\n" },
      // Lenient where the Exec rules leave it open; refused by --strict.
      { "argv/quoted.desktop",
        "[Desktop Entry]\nType=Application\nExec=sh -c \"app %f\"\n" },
      // Lines and entries that start nothing, in either mode.
      { "argv/unsplit.desktop",
        "[Desktop Entry]\nType=Application\nExec=rec %\"\n" },
      { "argv/link.desktop", "[Desktop Entry]\nType=Link\nExec=app\n" },
      { "argv/other-first.desktop",
        "[Other]\nExec=x\n[Desktop Entry]\nType=Application\nExec=app\n" },
    };
    for (const auto &[name, text] : files)
      tree->file (name, text);
    // The first name is the link, the second the target as stored, which the system resolves from
    // the folder that holds the link. So sub/up leads back to links/applications, a loop of one
    // link, while p/to-r and r/to-p lead to each other. ../../fifo/good.desktop is good.desktop in
    // the tree's fifo folder, and ../nowhere.desktop does not exist.
    const std::pair<const char *, const char *> links[] = {
      { "links/applications/sub-link", "sub" },
      { "links/applications/sub/up", ".." },
      { "links/applications/p/to-r", "../r" },
      { "links/applications/r/to-p", "../p" },
      // A link to a desktop file is the file.
      { "linked/applications/to-good.desktop", "../../fifo/good.desktop" },
      { "dangling/applications/gone.desktop", "../nowhere.desktop" },
    };
    for (const auto &[name, target] : links)
      tree->link (name, target);
    // Nothing ever writes to these: opening one would wait for ever.
    for (const char *name :
         { "fifo/x.desktop", "fifo-apps/applications/x.desktop" })
      tree->fifo (name);
  }

  static void TearDownTestSuite ()
  {
    // The pointer is shared by this class and the fixtures derived from it. Clearing it leaves
    // nothing stale behind between one suite's tree and the next.
    delete tree;
    tree = nullptr;
  }

  static std::string expand (const std::string &s)
  {
    // Case tables are built before the temporary folder exists, so they hold placeholders that are
    // filled in when a test runs. Arguments and expected output go through the same function, so
    // both name the same absolute paths: "@EX@: Notes" becomes the example's path, a colon and
    // Notes. TOLVANE_EXAMPLE has to be set for this.
    return replace_all (replace_all (s, "@T@", tree->path ()), "@EX@",
                        g_getenv ("TOLVANE_EXAMPLE"));
  }

  static Strv expand (const Strv &v)
  {
    Strv out;
    for (const std::string &s : v)
      out.push_back (expand (s));
    return out;
  }

  static TempTree *tree;
};

// Null except while a suite runs, so expand() is for the bodies of tests and not for the tables,
// which are initialized before.
TempTree *Inspector::tree = nullptr;

// One command line and what it must do. The table names the fields it sets, and C++ accepts such
// designated initializers only in the order of declaration, so moving a field here means moving it
// in the cases too.
struct Case
{
  const char *name;
  Strv args = {};
  // Exit statuses in the table: 0 for an answer, 1 when there is nothing to answer with, such as a
  // key that the file lacks, and 2 for trouble, such as a wrong option or a file that does not
  // load.
  int status = 0;
  Strv out = {};      // what standard output holds, in order
  Strv err = {};      // what standard error holds, in order; none: it is empty
  bool whole = false; // out and err are all of their streams
  Env env = {};
  std::string in = "";   // standard input, through a pipe
  bool terminal = false; // standard input is a terminal instead
  std::string cwd = "";
  const char *in_path = nullptr; // standard input is this file instead
};

// The table tests the limit from both sides: an entry of exactly this many bytes on standard input
// loads and answers x, and one that is a byte longer exits with 2.
const size_t kEntryMaxSize = TOLVANE_ENTRY_MAX_SIZE;

// An entry of exactly @size bytes: Exec=x, then a comment to fill it.
std::string
padded_entry (size_t size)
{
  // The fixed start is 24 bytes long and the final newline takes one more, so a size of 30 gets 30
  // - 24 - 1 = 5 filling characters. The size has to be at least 25, since the subtraction is
  // unsigned. The filling is a comment, so that the entry's answers do not depend on its size.
  std::string text = "[Desktop Entry]\nExec=x\n#";
  text += std::string (size - text.size () - 1, 'p');
  return text + "\n";
}

// These texts start at the colon because they follow a path in the expected line. expect_holds()
// joins the parts when whole is set, so a path and this ending are compared as one line.
const char *const kNotFound = ": No such file or directory\n";
const std::string kTryHelp =
    "Try \"tolvane-inspect --help\" for more information.\n";
const char *const kNoDesktopGroup = ": No \"Desktop Entry\" group\n";
// The fixture creates no home folder, so the entries come from high and then low. Both hold the ID
// kde-two.desktop, and the order in XDG_DATA_DIRS decides that the one in high is listed.
const Env kHighFirst = { { "XDG_DATA_HOME", "@T@/home" },
                         { "XDG_DATA_DIRS", "@T@/high:@T@/low" } };
// The same two folders the other way round: low is now the user's folder and comes first, although
// high has the entry of the same ID.
const Env kHomeFirst = { { "XDG_DATA_HOME", "@T@/low" },
                         { "XDG_DATA_DIRS", "@T@/nowhere:@T@/high" } };
// The only applications folder in reach holds one entry and one FIFO, so the cases that use this
// see what a file that cannot be read does to the list and to the exit status.
const Env kFifoApps = { { "XDG_DATA_HOME", "@T@/fifo-apps" },
                        { "XDG_DATA_DIRS", "@T@/nowhere" } };
Env
show_on (const char *desktops)
{
  // The folder holds one entry for Vorlo only, one for all desktops but Vorlo, and one whose
  // TryExec program does not exist. On Vorlo the first is shown and the second is not, on Orvo it
  // is the other way round, and the third is not shown on either.
  return { { "XDG_DATA_HOME", "@T@/show" },
           { "XDG_DATA_DIRS", "@T@/nowhere" },
           { "XDG_CURRENT_DESKTOP", desktops } };
}
// Points the four folder variables at a folder that does not exist, so that a list of given
// FOLDERs can take its entries from the command line alone. The current desktop is Orvo, so a case
// that passes --desktop Vorlo shows that the option wins over the environment.
const Env kNoXdg = { { "XDG_DATA_HOME", "@T@/nowhere" },
                     { "XDG_DATA_DIRS", "@T@/nowhere" },
                     { "XDG_CONFIG_HOME", "@T@/nowhere" },
                     { "XDG_CONFIG_DIRS", "@T@/nowhere" },
                     { "XDG_CURRENT_DESKTOP", "Orvo" } };
// Both folders hold an a.desktop. The user's comes first and is the one listed; on Orvo,
// c.desktop, which is for Vorlo only, is listed but not started.
const Env kAutostart = { { "XDG_CONFIG_HOME", "@T@/config" },
                         { "XDG_CONFIG_DIRS", "@T@/sys" },
                         { "XDG_CURRENT_DESKTOP", "Orvo" } };

// The fixture creates no mime-config folder, so these cases start without a user's list and the
// applications are found through the MimeType of their entries. In the table, the case that sets a
// default stands behind those that print applications with this environment; keep that order,
// since the cases share one tree.
const Env kMime = { { "XDG_DATA_HOME", "@T@/mime" },
                    { "XDG_DATA_DIRS", "@T@/nowhere" },
                    { "XDG_CONFIG_HOME", "@T@/mime-config" },
                    { "XDG_CONFIG_DIRS", "@T@/nowhere" } };

// Two data folders, so that viewer.desktop and editor.desktop both take text/plain, and two
// configuration folders whose lists disagree with that order. Being on Vorlo brings
// vorlo-mimeapps.list into play, which names another default for the tarn scheme than the
// mimeapps.list beside it.
const Env kMimeLists = { { "XDG_DATA_HOME", "@T@/mime" },
                         { "XDG_DATA_DIRS", "@T@/mime-more" },
                         { "XDG_CONFIG_HOME", "@T@/mime-user" },
                         { "XDG_CONFIG_DIRS", "@T@/mime-sys" },
                         { "XDG_CURRENT_DESKTOP", "Vorlo" } };

// Each field ends with a NUL, and the application with one more.
const char kZeroMime[] =
    "default\0viewer.desktop\0@T@/mime/applications/viewer.desktop\0"
    "listed\0x-scheme-handler/tarn\0\0";

// Fields that a case leaves out keep their defaults: status 0, both streams empty, and no whole,
// which then matters only for a stream with parts. Placeholders are filled in for args, out, err,
// cwd and the values of env, but not for in or in_path. Texts with NULs inside need their length
// or the s suffix: kZeroMime taken as a plain C string would end after "default".
const Case kCases[] = {
  { .name = "mime: the default, then through a parent",
    .args = { "--mime", "text/x-csrc" },
    .out = { "default\tcsrc.desktop\t@T@/mime/applications/csrc.desktop\t"
             "listed\ttext/x-csrc\n"
             "parent\tviewer.desktop\t@T@/mime/applications/viewer.desktop\t"
             "listed\ttext/plain\n" },
    .whole = true,
    .env = kMime },
  { .name = "mime: the default from the user's list",
    .args = { "--mime", "text/plain" },
    .out = { "default\teditor.desktop\t"
             "@T@/mime-more/applications/editor.desktop\tdefault\t"
             "text/plain\t@T@/mime-user/mimeapps.list\n"
             "type\tviewer.desktop\t@T@/mime/applications/viewer.desktop\t"
             "listed\ttext/plain\n" },
    .whole = true,
    .env = kMimeLists },
  { .name = "mime: the default from a system list, one added by the user's",
    .args = { "--mime", "image/png" },
    .out = { "default\teditor.desktop\t"
             "@T@/mime-more/applications/editor.desktop\tdefault\t"
             "image/png\t@T@/mime-sys/mimeapps.list\n"
             "type\tviewer.desktop\t@T@/mime/applications/viewer.desktop\t"
             "added\timage/png\t@T@/mime-user/mimeapps.list\n" },
    .whole = true,
    .env = kMimeLists },
  { .name = "mime: the desktop's own list before the other in its folder",
    .args = { "--mime", "--json", "tarn:x" },
    .out = { "\"why\" : \"default\"", "\"id\" : \"editor.desktop\"",
             "\"reason\" : \"default\"",
             "\"file\" : \"@T@/mime-sys/vorlo-mimeapps.list\"",
             "\"why\" : \"type\"", "\"reason\" : \"listed\"",
             "\"through\" : \"x-scheme-handler/tarn\"", "\"file\" : null" },
    .env = kMimeLists },
  { .name = "mime: a URI's scheme, -z",
    .args = { "--mime", "-z", "TARN://x" },
    .out = { std::string (kZeroMime, sizeof kZeroMime - 1) },
    .whole = true,
    .env = kMime },
  { .name = "mime: for a name, as JSON",
    .args = { "--mime", "--for-name", "--json", "main.c" },
    .out = { "\"type\" : \"text/x-csrc\"", "\"why\" : \"default\"",
             "\"id\" : \"csrc.desktop\"", "\"why\" : \"parent\"",
             "\"reason\" : \"listed\"", "\"through\" : \"text/plain\"",
             "\"file\" : null" },
    .env = kMime },
  { .name = "mime: no application exits 1",
    .args = { "--mime", "image/x-none" },
    .status = 1,
    .whole = true,
    .env = kMime },
  { .name = "mime: a name without a type exits 1",
    .args = { "--mime", "--for-name", "README" },
    .status = 1,
    .whole = true,
    .env = kMime },
  { .name = "mime: a default set",
    .args = { "--mime", "text/plain", "viewer.desktop" },
    .whole = true,
    .env = kMime },
  { .name = "mime: a default refused exits 2",
    .args = { "--mime", "text/plain", "missing.desktop" },
    .status = 2,
    .err = { "tolvane-inspect: No installed application has the ID "
             "\xe2\x80\x9cmissing.desktop\xe2\x80\x9d\n" },
    .whole = true,
    .env = kMime },
  { .name = "mime takes a type",
    .args = { "--mime" },
    .status = 2,
    .err = { "--mime takes a TYPE" } },
  { .name = "for-name goes with mime only",
    .args = { "--for-name", "@EX@" },
    .status = 2,
    .err = { "--for-name goes with --mime only" } },
  { .name = "no argument on a terminal inspects the example",
    .out = { "file                           @EX@\n",
             "locale                         C.UTF-8\n", "desktop_entry\n",
             "  Exec                         notes %U\n",
             "  MimeType                     text/plain; text/markdown\n",
             "  SupportMimeParents           true\n",
             "  Name (translated)            Notes\n", "application\n",
             "  Permissions                  network; documents\n",
             "  group                        X-Application\n",
             "  application_id               org.example.Notes\n", "groups\n",
             "  Desktop Entry\n",
             "    Type                       Application\n",
             "  X-Application\n",
             "    Permissions                network;documents;\n" },
    .terminal = true },
  { .name = "no argument reads a pipe",
    .args = { "--get", "Exec" },
    .out = { "piped\n" },
    .whole = true,
    .in = "[Desktop Entry]\nExec=piped\n" },
  { .name = "the locale picks the translated name",
    .args = { "@EX@" },
    .out = { "locale                         de\n",
             "  Name                         Notes\n",
             "  Name (translated)            Notizen\n" },
    .env = { { "LANGUAGE", "de" } } },
  { .name = "get Exec",
    .args = { "--get", "Exec", "@EX@" },
    .out = { "notes %U\n" },
    .whole = true },
  { .name = "get by JSON name",
    .args = { "--get", "application_id", "@EX@" },
    .out = { "org.example.Notes\n" },
    .whole = true },
  { .name = "get the translated name",
    .args = { "--get", "Name (translated)", "@EX@" },
    .out = { "Notizen\n" },
    .whole = true,
    .env = { { "LANGUAGE", "de" } } },
  { .name = "get a list, one item a line",
    .args = { "--get", "Categories", "@EX@" },
    .out = { "Office\nUtility\n" },
    .whole = true },
  { .name = "get escapes each list item",
    .args = { "--get", "Categories", "@T@/quotes.desktop" },
    .out = { "a\\tb\nc\\x1b\n" },
    .whole = true },
  { .name = "get a boolean that defaults to true",
    .args = { "--get", "SupportMimeParents", "@EX@" },
    .out = { "true\n" },
    .whole = true },
  { .name = "get GROUP/KEY",
    .args = { "--get", "X-Application/Sandboxing", "@EX@" },
    .out = { "strict\n" },
    .whole = true },
  { .name = "get a missing key",
    .args = { "--get", "URL", "@EX@" },
    .status = 1,
    .whole = true },
  { .name = "get a list the file lacks",
    .args = { "--get", "NotShowIn", "@EX@" },
    .status = 1,
    .whole = true },
  { .name = "get over files: found in any of them is found",
    .args = { "--get", "Comment", "@T@/folder/b.desktop", "@EX@" },
    .out = { "@EX@: Write and organise notes\n" },
    .whole = true },
  { .name = "get JSON of an absent answer is null",
    .args = { "--json", "--get", "URL", "@EX@" },
    .status = 1,
    .out = { "null\n" },
    .whole = true },
  { .name = "the translated generic name and comment",
    .args = { "@EX@" },
    .out = { "  Name (translated)            Notizen\n",
             "  GenericName (translated)     Note Taker\n",
             "  Comment (translated)         Notizen schreiben und ordnen\n" },
    .env = { { "LANGUAGE", "de" } } },
  { .name = "get the translated comment by JSON name",
    .args = { "--get", "comment_translated", "@EX@" },
    .out = { "Notizen schreiben und ordnen\n" },
    .whole = true,
    .env = { { "LANGUAGE", "de" } } },
  { .name = "a FIFO is not a regular file",
    .args = { "@T@/fifo/x.desktop" },
    .status = 2,
    .err = { "tolvane-inspect: @T@/fifo/x.desktop: Not a regular file\n" },
    .whole = true },
  { .name = "a folder holding a FIFO names it and goes on",
    .args = { "--get", "Name", "@T@/fifo" },
    .status = 2,
    .out = { "@T@/fifo/good.desktop: G\n" },
    .err = { "tolvane-inspect: @T@/fifo/x.desktop: Not a regular file\n" },
    .whole = true },
  { .name = "links to folders and loops of links: each file once",
    .args = { "--get", "Name", "@T@/links/applications" },
    .out = { "@T@/links/applications/p/q.desktop: Q\n",
             "@T@/links/applications/sub/y.desktop: Y\n",
             "@T@/links/applications/x.desktop: X\n" },
    .whole = true },
  { .name = "a link to a desktop file loads",
    .args = { "--get", "Name", "@T@/linked/applications/to-good.desktop" },
    .out = { "G\n" },
    .whole = true },
  { .name = "list reads a link to a desktop file",
    .args = { "--list" },
    .out = { "to-good.desktop\tApplication\tG\tfalse\tfalse\t\t"
             "@T@/linked/applications/to-good.desktop\ttrue\n" },
    .whole = true,
    .env = { { "XDG_DATA_HOME", "@T@/linked" },
             { "XDG_DATA_DIRS", "@T@/nowhere" } } },
  { .name = "get a translated key gives the file's value",
    .args = { "--get", "Desktop Entry/Name[de]",
              "@T@/high/applications/kde/two.desktop" },
    .out = { "Zwei\n" },
    .whole = true },
  { .name = "get a translation the file lacks",
    .args = { "--get", "Desktop Entry/Name[fr]",
              "@T@/high/applications/kde/two.desktop" },
    .status = 1,
    .whole = true },
  { .name = "get a field that is not UTF-8 names it",
    .args = { "--get", "X\xff", "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: unknown field \"X\\xff\"; "
             "--help lists the fields\n" +
             kTryHelp },
    .whole = true },
  { .name = "get a key of a missing group",
    .args = { "--get", "No Such Group/Exec", "@EX@" },
    .status = 1,
    .whole = true },
  { .name = "get an unknown field",
    .args = { "--get", "NoSuchField", "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: unknown field \"NoSuchField\"; "
             "--help lists the fields\n" +
             kTryHelp },
    .whole = true },
  // What the command line holds reaches the terminal escaped, and cut.
  { .name = "an unknown field is escaped",
    .args = { "--get", "\x1b]0;title\x07\n", "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: unknown field \"\\x1b]0;title\\x07\\n\"; "
             "--help lists the fields\n" +
             kTryHelp },
    .whole = true },
  { .name = "a long unknown field is cut",
    .args = { "--get", std::string (200, 'x'), "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: unknown field \"" + std::string (80, 'x') +
             "...\"; --help lists the fields\n" + kTryHelp },
    .whole = true },
  { .name = "an unknown option is escaped",
    .args = { "--bogus\x1b[2J" },
    .status = 2,
    .err = { "tolvane-inspect: Unknown option --bogus\\x1b[2J\n" + kTryHelp },
    .whole = true },
  { .name = "get GROUP/ without a key is unknown",
    .args = { "--get", "Desktop Entry/", "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: unknown field \"Desktop Entry/\"" } },
  { .name = "get /KEY without a group is unknown",
    .args = { "--get", "/Exec", "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: unknown field \"/Exec\"" } },
  { .name = "get twice is a usage error",
    .args = { "--get", "Name", "--get", "Exec", "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: --get is given more than once\n" } },
  { .name = "the application group is X-Application first",
    .args = { "--get", "group", "@T@/x-application.desktop" },
    .out = { "X-Application\n" },
    .whole = true },
  { .name = "the application group is X-Tarnhold before Tarnhold",
    .args = { "--get", "group", "@T@/x-tarnhold.desktop" },
    .out = { "X-Tarnhold\n" },
    .whole = true },
  { .name = "the application group may be Tarnhold",
    .args = { "--get", "ApplicationName", "@T@/tarnhold.desktop" },
    .out = { "t\n" },
    .whole = true },
  { .name = "two files and a folder, sorted, desktop files only",
    .args = { "--get", "Name", "@EX@", "@T@/quotes.desktop", "@T@/folder" },
    .out = { "@EX@: Notes\n", "@T@/quotes.desktop: Quotes\n",
             "@T@/folder/b.desktop: B\n", "@T@/folder/sub/a.desktop: A\n" },
    .whole = true },
  { .name = "every answer of two files, one after the other",
    .args = { "@EX@", "@T@/quotes.desktop" },
    .out = { "file                           @EX@\n", "  Exec ",
             "\nfile                           @T@/quotes.desktop\n" } },
  { .name = "text escapes control characters only",
    .args = { "@T@/quotes.desktop" },
    .out = { "  Comment                      "
             "tab\\there\\nnext \\x1b[31mred\\r\\u0085end\n",
             "  Exec                         sh -c \"echo hi\" \\ 'x'\n" } },
  { .name = "get keeps an answer on one line",
    .args = { "--get", "Comment", "@T@/quotes.desktop" },
    .out = { "tab\\there\\nnext \\x1b[31mred\\r\\u0085end\n" },
    .whole = true },
  { .name = "a missing file is one line, and exits 2",
    .args = { "@T@/missing.desktop" },
    .status = 2,
    .err = { "tolvane-inspect: @T@/missing.desktop", kNotFound },
    .whole = true },
  { .name = "a missing file does not stop the others",
    .args = { "--get", "Exec", "@T@/missing.desktop", "@EX@" },
    .status = 2,
    .out = { "@EX@: notes %U\n" },
    .err = { "tolvane-inspect: @T@/missing.desktop", kNotFound },
    .whole = true },
  { .name = "an empty file is not a desktop entry",
    .args = { "@T@/empty.desktop" },
    .status = 2,
    .err = { "tolvane-inspect: @T@/empty.desktop", kNoDesktopGroup },
    .whole = true },
  { .name = "a file without the Desktop Entry group is not one",
    .args = { "--get", "Name", "@T@/no-desktop-group.desktop" },
    .status = 2,
    .err = { "tolvane-inspect: @T@/no-desktop-group.desktop", kNoDesktopGroup },
    .whole = true },
  { .name = "dash dash ends the options",
    .args = { "--get", "Exec", "--", "-x.desktop" },
    .out = { "dash\n" },
    .whole = true,
    .cwd = "@T@" },
  { .name = "after dash dash an option is a file",
    .args = { "--", "--json" },
    .status = 2,
    .err = { "tolvane-inspect: --json", kNotFound },
    .whole = true,
    .cwd = "@T@" },
  { .name = "no argument on dev null inspects the example",
    .args = { "--get", "Exec" },
    .out = { "notes %U\n" },
    .whole = true,
    .in_path = "/dev/null" },
  { .name = "no argument on dev null without an example says what to do",
    .args = { "--get", "Exec" },
    .status = 2,
    .err = { "tolvane-inspect: no FILE, nothing on standard input, and no "
             "example at @T@/nowhere.desktop: name a FILE, or pipe an entry "
             "in\n" +
             kTryHelp },
    .whole = true,
    .env = { { "TOLVANE_EXAMPLE", "@T@/nowhere.desktop" } },
    .in_path = "/dev/null" },
  { .name = "standard input up to the size limit loads",
    .args = { "--get", "Exec", "-" },
    .out = { "x\n" },
    .whole = true,
    .in = padded_entry (kEntryMaxSize) },
  { .name = "standard input past the size limit is trouble",
    .args = { "--get", "Exec", "-" },
    .status = 2,
    .err = { "tolvane-inspect: standard input: " },
    .in = padded_entry (kEntryMaxSize + 1) },
  { .name = "dash reads standard input",
    .args = { "--get", "Exec", "-" },
    .out = { "from stdin\n" },
    .whole = true,
    .in = "[Desktop Entry]\nExec=from stdin\n" },
  { .name = "dash twice is a usage error",
    .args = { "-", "@EX@", "-" },
    .status = 2,
    .err = { "tolvane-inspect: - (standard input) is given more than once\n",
             "--help" } },
  { .name = "a value that is not UTF-8 is absent",
    .args = { "-" },
    .out = { "  Desktop Entry\n    Name                       ok\n"
             "    Bad                        (none)\n" },
    .in = "[Desktop Entry]\nName=ok\nBad=\xff\xfe\n" },
  { .name = "get of a value that is not UTF-8 finds nothing",
    .args = { "--get", "Name", "-" },
    .status = 1,
    .whole = true,
    .in = "[Desktop Entry]\nName=\xff\xfe\n" },
  { .name = "standard input that does not load",
    .args = { "-" },
    .status = 2,
    .err = { "tolvane-inspect: standard input: Key file contains line "
             "\xe2\x80\x9cnot "
             "a key file\xe2\x80\x9d which is not a key-value pair, group, or "
             "comment\n" },
    .whole = true,
    .in = "not a key file\n" },
  { .name = "version",
    .args = { "--version" },
    .out = { "tolvane-inspect " TOLVANE_VERSION "\n" },
    .whole = true },
  { .name = "help has a summary and a description",
    .args = { "--help" },
    .out = { "Usage:\n  tolvane-inspect [OPTION\xe2\x80\xa6] "
             "[FILE\xe2\x80\xa6]\n\n"
             "Print every answer",
             "--get=FIELD", "--list", "--autostart", "--desktop=NAME[:NAME",
             "--keep-going", "--watch", "--argv", "--strict", "--mime",
             "--for-name", "-z, --zero-terminated", "--json", "--version",
             "  Exec ", " exec\n", "  Comment (translated) ",
             " comment_translated\n", "Exit status:" } },
  { .name = "an unknown option",
    .args = { "--bogus" },
    .status = 2,
    .err = { "--bogus" } },
  { .name = "list takes no get",
    .args = { "--list", "--get", "Name" },
    .status = 2,
    .err = { "tolvane-inspect: --list takes no --get\n" + kTryHelp },
    .whole = true },
  // Folders given to --list are applications folders, read in their
  // order: the first that has an ID wins, and IDs are made below each.
  { .name = "list FOLDERs in order, the first wins",
    .args = { "--list", "@T@/high/applications", "@T@/low/applications" },
    .out = { "kde-two.desktop\tApplication\tTwo high\tfalse\tfalse\t"
             "org.example.Two\t@T@/high/applications/kde/two.desktop\ttrue\n",
             "one.desktop\tLink\tOne\tfalse\ttrue\t\t"
             "@T@/low/applications/one.desktop\tfalse\n" },
    .whole = true,
    .env = kNoXdg },
  { .name = "list FOLDERs the other way round",
    .args = { "--list", "@T@/low/applications", "@T@/high/applications" },
    .out = { "kde-two.desktop\tApplication\tTwo low\ttrue\tfalse\t\t"
             "@T@/low/applications/kde-two.desktop\tfalse\n",
             "one.desktop\tLink\tOne\tfalse\ttrue\t\t"
             "@T@/low/applications/one.desktop\tfalse\n" },
    .whole = true,
    .env = kNoXdg },
  { .name = "list desktop decides should-show over the environment",
    .args = { "--list", "--desktop", "Vorlo", "@T@/show/applications" },
    .out = { "\t@T@/show/applications/not.desktop\tfalse\n",
             "\t@T@/show/applications/only.desktop\ttrue\n",
             "\t@T@/show/applications/try.desktop\tfalse\n" },
    .env = kNoXdg },
  { .name = "list desktop names are colon-separated, the first decides",
    .args = { "--list", "--desktop=Orvo:Vorlo", "@T@/show/applications" },
    .out = { "\t@T@/show/applications/not.desktop\tfalse\n",
             "\t@T@/show/applications/only.desktop\ttrue\n" },
    .env = kNoXdg },
  { .name = "list desktop empty names none",
    .args = { "--list", "--desktop=", "@T@/show/applications" },
    .out = { "\t@T@/show/applications/not.desktop\ttrue\n",
             "\t@T@/show/applications/only.desktop\tfalse\n" },
    .env = show_on ("Vorlo") },
  { .name = "list autostart FOLDERs and desktop",
    .args = { "--list", "--autostart", "--desktop", "Vorlo",
              "@T@/sys/autostart", "@T@/config/autostart" },
    .out = { "a.desktop\tApplication\tA system\tfalse\tfalse\t\t"
             "@T@/sys/autostart/a.desktop\ttrue\n",
             "c.desktop\tApplication\tC\tfalse\tfalse\t\t"
             "@T@/sys/autostart/c.desktop\ttrue\n",
             "hidden.desktop\tApplication\tH\tfalse\ttrue\t\t"
             "@T@/config/autostart/hidden.desktop\tfalse\n" },
    .whole = true,
    .env = kNoXdg },
  { .name = "list JSON of FOLDERs",
    .args = { "--list", "--json", "--desktop", "Vorlo",
              "@T@/show/applications" },
    .out = { "\"id\" : \"only.desktop\"",
             "\"file\" : \"@T@/show/applications/only.desktop\",\n"
             "    \"should_show\" : true\n" },
    .env = kNoXdg },
  { .name = "desktop goes with list only",
    .args = { "--desktop", "Vorlo", "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: --desktop goes with --list only\n" + kTryHelp },
    .whole = true },
  { .name = "watch goes with list only",
    .args = { "--watch", "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: --watch goes with --list only\n" } },
  { .name = "keep-going goes with list only",
    .args = { "--keep-going", "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: --keep-going goes with --list only\n" } },
  { .name = "list names a skipped file and exits 2",
    .args = { "--list" },
    .status = 2,
    .out = { "good.desktop\t\tG\tfalse\tfalse\t\t"
             "@T@/fifo-apps/applications/good.desktop\tfalse\n" },
    .err = { "tolvane-inspect: @T@/fifo-apps/applications/x.desktop: "
             "Not a regular file\n" },
    .whole = true,
    .env = kFifoApps },
  { .name = "list keep going names a skipped file and exits 0",
    .args = { "--list", "--keep-going" },
    .out = { "good.desktop\t\tG\tfalse\tfalse\t\t"
             "@T@/fifo-apps/applications/good.desktop\tfalse\n" },
    .err = { "tolvane-inspect: @T@/fifo-apps/applications/x.desktop: "
             "Not a regular file\n" },
    .whole = true,
    .env = kFifoApps },
  { .name = "list walks links to folders once",
    .args = { "--list" },
    .out = { "p-q.desktop\t\tQ\tfalse\tfalse\t\t"
             "@T@/links/applications/p/q.desktop\tfalse\n",
             "sub-y.desktop\t\tY\tfalse\tfalse\t\t"
             "@T@/links/applications/sub/y.desktop\tfalse\n",
             "x.desktop\t\tX\tfalse\tfalse\t\t"
             "@T@/links/applications/x.desktop\tfalse\n" },
    .whole = true,
    .env = { { "XDG_DATA_HOME", "@T@/links" },
             { "XDG_DATA_DIRS", "@T@/nowhere" } } },
  { .name = "list: the first folder that has an ID wins",
    .args = { "--list" },
    .out = { "kde-two.desktop\tApplication\tTwo high\tfalse\tfalse\t"
             "org.example.Two\t@T@/high/applications/kde/two.desktop\ttrue\n",
             "one.desktop\tLink\tOne\tfalse\ttrue\t\t"
             "@T@/low/applications/one.desktop\tfalse\n" },
    .whole = true,
    .env = kHighFirst },
  { .name = "list: XDG_DATA_HOME comes before XDG_DATA_DIRS",
    .args = { "--list" },
    .out = { "kde-two.desktop\tApplication\tTwo low\ttrue\tfalse\t\t"
             "@T@/low/applications/kde-two.desktop\tfalse\n",
             "one.desktop\tLink\tOne\tfalse\ttrue\t\t"
             "@T@/low/applications/one.desktop\tfalse\n" },
    .whole = true,
    .env = kHomeFirst },
  // The last column is the launcher library's should-show on the current
  // desktops, which it reads from the environment.
  { .name = "list: should-show follows the current desktops and TryExec",
    .args = { "--list" },
    .out = { "not.desktop\tApplication\tNot\tfalse\tfalse\t\t"
             "@T@/show/applications/not.desktop\tfalse\n",
             "only.desktop\tApplication\tOnly\tfalse\tfalse\t\t"
             "@T@/show/applications/only.desktop\ttrue\n",
             "try.desktop\tApplication\tTry\tfalse\tfalse\t\t"
             "@T@/show/applications/try.desktop\tfalse\n" },
    .whole = true,
    .env = show_on ("Vorlo") },
  { .name = "list: should-show on another desktop",
    .args = { "--list" },
    .out = { "\t@T@/show/applications/not.desktop\ttrue\n",
             "\t@T@/show/applications/only.desktop\tfalse\n",
             "\t@T@/show/applications/try.desktop\tfalse\n" },
    .env = show_on ("Orvo") },
  { .name = "list autostart: the user's folder first, and no subfolder",
    .args = { "--list", "--autostart" },
    .out = { "a.desktop\tApplication\tA user\ttrue\tfalse\t\t"
             "@T@/config/autostart/a.desktop\ttrue\n",
             "hidden.desktop\tApplication\tH\tfalse\ttrue\t\t"
             "@T@/config/autostart/hidden.desktop\tfalse\n",
             "c.desktop\tApplication\tC\tfalse\tfalse\t\t"
             "@T@/sys/autostart/c.desktop\tfalse\n" },
    .whole = true,
    .env = kAutostart },
  { .name = "autostart goes with list only",
    .args = { "--autostart", "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: --autostart goes with --list only\n" +
             kTryHelp },
    .whole = true },
  { .name = "list names a link it cannot follow and goes on",
    .args = { "--list" },
    .status = 2,
    .out = { "here.desktop\t\tH\tfalse\tfalse\t\t"
             "@T@/dangling/applications/here.desktop\tfalse\n" },
    .err = { "tolvane-inspect: @T@/dangling/applications/gone.desktop: "
             "No such file or directory\n" },
    .whole = true,
    .env = { { "XDG_DATA_HOME", "@T@/dangling" },
             { "XDG_DATA_DIRS", "@T@/nowhere" } } },
  { .name = "argv: one argument a line, an empty line between commands",
    .args = { "--argv", "@T@/argv/app.desktop", "/a b", "/c" },
    .out = { "app\n--name=A B\n/a b\n\napp\n--name=A B\n/c\n" },
    .whole = true },
  { .name = "argv z: one command is its arguments, each NUL-ended",
    .args = { "--argv", "-z", "@T@/argv/app.desktop", "/a b" },
    .out = { "app\0--name=A B\0/a b\0"s },
    .whole = true },
  { .name = "argv z: one more NUL between commands",
    .args = { "--argv", "-z", "@T@/argv/app.desktop", "/a b", "/c" },
    .out = { "app\0--name=A B\0/a b\0\0app\0--name=A B\0/c\0"s },
    .whole = true },
  { .name = "argv escapes a newline and a control byte",
    .args = { "--argv", "@T@/argv/escape.desktop", "\x1b[2J\xff" },
    .out = { "app\na\\nb\n\\x1b[2J\\xff\n" },
    .whole = true },
  { .name = "argv z keeps every byte",
    .args = { "-z", "--argv", "@T@/argv/escape.desktop", "\x1b[2J\xff" },
    .out = { "app\0a\nb\0\x1b[2J\xff\0"s },
    .whole = true },
  { .name = "argv: k is the file as given",
    .args = { "--argv", "argv/k.desktop" },
    .out = { "app\nargv/k.desktop\n" },
    .whole = true,
    .cwd = "@T@" },
  { .name = "argv: standard input has no file for k",
    .args = { "--argv", "-" },
    .out = { "app\n" },
    .whole = true,
    .in = "[Desktop Entry]\nType=Application\nExec=app %k\n" },
  { .name = "argv: after dash dash a target may start with a dash",
    .args = { "--argv", "--", "@T@/argv/app.desktop", "-x" },
    .out = { "app\n--name=A B\n-x\n" },
    .whole = true },
  { .name = "argv: a line that does not parse is trouble",
    .args = { "--argv", "@T@/argv/bad.desktop" },
    .status = 2,
    .err = { "tolvane-inspect: @T@/argv/bad.desktop: "
             "a quote that is not closed at column 5\n" },
    .whole = true },
  { .name = "argv lenient: a field code in quotes is quoted for its place",
    .args = { "--argv", "@T@/argv/quoted.desktop", "/x y" },
    .out = { "sh\n-c\napp '/x y'\n" },
    .whole = true },
  { .name = "argv strict refuses a field code in quotes",
    .args = { "--argv", "--strict", "@T@/argv/quoted.desktop", "/x y" },
    .status = 2,
    .err = { "tolvane-inspect: @T@/argv/quoted.desktop: ", " column " } },
  { .name = "argv strict takes a line that keeps the rules",
    .args = { "--argv", "--strict", "-z", "@T@/argv/app.desktop", "/a" },
    .out = { "app\0--name=A B\0/a\0"s },
    .whole = true },
  { .name = "strict goes with argv only",
    .args = { "--strict", "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: --strict goes with --argv only\n" + kTryHelp },
    .whole = true },
  { .name = "argv: a line that does not split is refused in lenient mode",
    .args = { "--argv", "@T@/argv/unsplit.desktop" },
    .status = 2,
    .err = { "tolvane-inspect: @T@/argv/unsplit.desktop: " } },
  { .name = "argv: an entry that is not an Application starts nothing",
    .args = { "--argv", "@T@/argv/link.desktop" },
    .status = 2,
    .err = { "tolvane-inspect: @T@/argv/link.desktop: " } },
  { .name = "argv: a first group other than Desktop Entry starts nothing",
    .args = { "--argv", "@T@/argv/other-first.desktop" },
    .status = 2,
    .err = { "tolvane-inspect: @T@/argv/other-first.desktop: " } },
  { .name = "argv: an empty target is dropped",
    .args = { "--argv", "-z", "@T@/argv/app.desktop", "", "/a" },
    .out = { "app\0--name=A B\0/a\0"s },
    .whole = true },
  { .name = "argv: no Exec is no answer",
    .args = { "--argv", "@T@/folder/b.desktop", "/a" },
    .status = 1,
    .whole = true },
  { .name = "argv JSON: no Exec is null",
    .args = { "--argv", "--json", "@T@/folder/b.desktop" },
    .status = 1,
    .out = { "null\n" },
    .whole = true },
  { .name = "argv loads the folder it is given",
    .args = { "--argv", "@T@/folder" },
    .status = 2,
    .err = { "tolvane-inspect: @T@/folder: Is a directory\n" },
    .whole = true },
  { .name = "argv takes a FILE",
    .args = { "--argv" },
    .status = 2,
    .err = { "tolvane-inspect: --argv takes a FILE, - for standard input\n" +
             kTryHelp },
    .whole = true },
  { .name = "argv takes no list",
    .args = { "--argv", "--list" },
    .status = 2,
    .err = { "tolvane-inspect: --argv takes no --list and no --get\n" } },
  { .name = "z goes with argv only",
    .args = { "-z", "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: -z goes with --argv or --mime only, without "
             "--json\n" } },
  { .name = "z does not go with JSON",
    .args = { "--argv", "-z", "--json", "@EX@" },
    .status = 2,
    .err = { "tolvane-inspect: -z goes with --argv or --mime only, without "
             "--json\n" } },
};

// A failure names its case.
void
PrintTo (const Case &c, std::ostream *os)
{
  *os << c.name;
}

// Takes the tree and expand() from Inspector and the case from the parameter interface. As a suite
// of its own it builds its own tree, so what other suites write does not reach the table.
class ArgumentLine : public Inspector,
                     public ::testing::WithParamInterface<Case>
{
};

// Whether a terminal can be made for standard input.
bool
have_terminal ()
{
  // Opens the controlling side of a terminal and closes it again. Some build environments have no
  // pseudo-terminals, and there the tests that need one are skipped instead of failing inside
  // run().
  int fd = posix_openpt (O_RDWR | O_NOCTTY);
  if (fd >= 0)
    close (fd);
  return fd >= 0;
}

// The one body behind the table: fill in the placeholders, run the inspector once, and compare the
// exit status and both streams.
TEST_P (ArgumentLine, PrintsAndExits)
{
  const Case &c = GetParam ();
  if (c.terminal && !have_terminal ())
    GTEST_SKIP () << "needs a pseudo-terminal";
  // A copy, because the tables are constant and their values still hold placeholders. The names of
  // the variables are used as they are.
  Env env;
  for (const auto &[name, value] : c.env)
    env[name] = expand (value);
  Outcome got = inspect (expand (c.args), { .env = env,
                                            .in = c.in,
                                            .terminal = c.terminal,
                                            .in_path = c.in_path,
                                            .cwd = expand (c.cwd) });
  // Standard error is added to the failure, since an unexpected status mostly comes with a message
  // that explains it; it is escaped because some cases put control bytes in it.
  EXPECT_EQ (got.status, c.status) << escaped (got.err);
  expect_holds ("stdout", got.out, expand (c.out), c.whole);
  expect_holds ("stderr", got.err, expand (c.err), c.whole);
}

INSTANTIATE_TEST_SUITE_P (Inspector, ArgumentLine, ::testing::ValuesIn (kCases),
                          CaseName ());

// What loading answers, the launcher library's reason, is the same in every
// mode that loads the file.
struct LoadCase
{
  const char *name;
  const char *file;
  const char *reason; // nullptr: it loads
  std::string in = "";
  bool folder = false; // only --argv loads it: elsewhere it is walked
};

// The rows are given by position. The folder's row therefore spells out an empty standard input to
// reach the last field. Where the file is -, the row carries the text that the inspector reads
// instead.
const LoadCase kLoadCases[] = {
  { "a FIFO", "@T@/fifo/x.desktop", "Not a regular file" },
  { "a folder", "@T@/folder", "Is a directory", "", true },
  { "a missing file", "@T@/missing.desktop", "No such file or directory" },
  { "no Desktop Entry group", "@T@/no-desktop-group.desktop",
    "No \"Desktop Entry\" group" },
  { "standard input without a Desktop Entry group", "-",
    "No \"Desktop Entry\" group", "[Other]\nName=x\n" },
  { "a link to a good file", "@T@/linked/applications/to-good.desktop",
    nullptr },
};

// Shows a case by its name when a test fails, instead of a dump of the struct's bytes.
void
PrintTo (const LoadCase &c, std::ostream *os)
{
  *os << c.name;
}

class LoadAnswer : public Inspector,
                   public ::testing::WithParamInterface<LoadCase>
{
};

// Runs one file through the four modes and expects the same single line and the same status from
// each, so a mode that came to load files in a way of its own would be noticed.
TEST_P (LoadAnswer, IsOneInEveryMode)
{
  const LoadCase &c = GetParam ();
  std::string file = expand (c.file);
  // The empty list is the plain text output. The file is added behind the options, so a mode with
  // a value, such as --get Name, stays together.
  const Strv all[] = { {}, { "--json" }, { "--get", "Name" }, { "--argv" } };
  for (const Strv &mode : all)
    {
      // Given a folder, the other modes inspect the files in it and have no load to fail; --argv
      // takes one file and so reports the folder itself.
      if (c.folder && mode != Strv{ "--argv" })
        continue;
      Strv args = mode;
      args.push_back (file);
      SCOPED_TRACE (mode.empty () ? "text" : mode[0]);
      Outcome got = inspect (args, { .in = c.in });
      // What a good file prints differs from mode to mode, so only the status and the silence on
      // standard error are compared. The file behind the link has both a Name and an Exec line,
      // which lets --get Name and --argv answer too; without them those modes would exit with 1.
      if (c.reason == nullptr)
        {
          EXPECT_EQ (got.status, 0) << escaped (got.err);
          EXPECT_EQ (got.err, "");
          continue;
        }
      // Messages call standard input by this name and not by the dash from the command line.
      std::string shown = file == "-" ? "standard input" : file;
      EXPECT_EQ (got.status, 2);
      EXPECT_EQ (got.out, "");
      EXPECT_EQ (got.err, "tolvane-inspect: " + shown + ": " + c.reason + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P (Inspector, LoadAnswer,
                          ::testing::ValuesIn (kLoadCases), CaseName ());

// --argv prints what tolvane_entry_exec_argv() gives, in each of its three
// forms; the error, when there is one, with the library's message.
struct ExecCase
{
  const char *name;
  const char *exec; // the Exec line as the file has it; nullptr: none
  Strv targets = {};
  bool strict = false; // --strict, TOLVANE_EXEC_STRICT
};

// Exec lines stand here as in the file, before GKeyFile has read its escapes. In the second row,
// q\\\\w becomes q\\w when the value is read, and the Exec quoting then makes it q\w; \\$HOME
// becomes \$HOME and then a plain $HOME. The last rows turn strict on, most of them with lines
// that the strict rules concern.
const ExecCase kExecCases[] = {
  { "a program alone", "app" },
  { "quotes and escapes", R"(app "a b" --name="x y" "q\\\\w" "\\$HOME")" },
  { "f makes a command per target",
    "app %f",
    { "/tmp/a", "file:///tmp/b%20c" } },
  { "F passes the local files in one command",
    "app %F",
    { "/a", "file:///b", "http://x/y" } },
  { "U passes URIs unchanged", "app %U", { "file:///a%20b", "http://x/" } },
  { "i c and k", "app %i %c %k" },
  { "a field code in quotes", "sh -c \"app %f\"", { "/x y" } },
  { "single quotes", "sh -c 'echo hi'" },
  { "targets to a line that opens no file", "app --new", { "/a" } },
  { "a newline and a control byte", "app \"a\\nb\" %u", { "\x1b[2J" } },
  { "a target that is not UTF-8", "app %u", { "/tmp/\xff.txt" } },
  { "percent and an unknown code", "app 100%% %z" },
  { "an empty argument", "app \"\" x" },
  { "a quote not closed", "app \"open" },
  { "an empty program", "\"\"" },
  { "no Exec", nullptr },
  { "an unknown code before a quote", "rec %\"" },
  { "an empty target", "app %f", { "", "/a" } },
  { "strict: a line that keeps the rules",
    "app --name=\"A B\" %F",
    { "/a" },
    true },
  { "strict: a field code in quotes", "sh -c \"app %f\"", { "/x" }, true },
  { "strict: an unknown code", "app %z", {}, true },
  { "strict: a reserved character", "app a;b", {}, true },
};

void
PrintTo (const ExecCase &c, std::ostream *os)
{
  *os << c.name;
}

// The expected commands are not in the table: the test asks the launcher library for them, so a
// row needs only an Exec line and its targets.
class ExecLine : public Inspector,
                 public ::testing::WithParamInterface<ExecCase>
{
};

// Whether the tool's text shows @arg as it is.
bool
printable (const std::string &arg)
{
  // Decides whether the text output can be compared argument by argument. It is false for bytes
  // that are not UTF-8 and for control characters, which the text output escapes: a newline inside
  // an argument, for one. The validation has to come first, because the loop steps through the
  // string as UTF-8.
  if (!g_utf8_validate (arg.data (), arg.size (), NULL))
    return false;
  for (const char *p = arg.c_str (); *p != '\0'; p = g_utf8_next_char (p))
    if (g_unichar_iscntrl (g_utf8_get_char (p)))
      return false;
  return true;
}

// Computes the commands in this process with the library, then has the tool print them as text,
// NUL-ended and as JSON, and compares each form with the library's answer. Failures are compared
// as well: the tool must pass on the library's message and pick the status that fits.
TEST_P (ExecLine, GivesTheLibrarysCommands)
{
  const ExecCase &c = GetParam ();
  // A tree for this test alone, which hides the one of the fixture. Each case writes its own
  // app.desktop, so none can see the file of another.
  TempTree tree;
  // Name and Icon are there for the codes %c and %i, and the type is Application because an entry
  // of another type starts nothing.
  std::string text =
      "[Desktop Entry]\nType=Application\nName=Notes\nIcon=notes\n";
  // A case without an Exec line leaves the key out altogether, which is not the same as an empty
  // value.
  if (c.exec != nullptr)
    text += "Exec=" + std::string (c.exec) + "\n";
  std::string file = tree.file ("app.desktop", text);

  g_autoptr (GError) error = NULL;
  g_autoptr (GCorvelEntry) entry =
      tolvane_entry_load (file.c_str (), G_KEY_FILE_NONE, &error);
  ASSERT_NE (entry, nullptr) << error->message;
  // Pointers into the strings of the case, ended by a null pointer as the library call expects.
  // They stay valid because the case outlives the test body.
  std::vector<const char *> targets;
  for (const std::string &t : c.targets)
    targets.push_back (t.c_str ());
  targets.push_back (nullptr);
  // error is still NULL here, since the load succeeded, and so can be used for a second call. The
  // file's name is passed for %k; the tool gets the same name on its command line, so both give
  // the same argument.
  g_auto (TolvaneCommands) commands = tolvane_entry_exec_argv (
      entry, NULL, targets.data (), file.c_str (),
      c.strict ? TOLVANE_EXEC_STRICT : TOLVANE_EXEC_NONE, &error);
  std::vector<Strv> want;
  // commands is NULL on failure, which leaves want empty. Otherwise it is a NULL-ended array of
  // argument vectors, each copied into a list of strings.
  for (gchar ***command = commands; command && *command; command++)
    want.emplace_back (*command, *command + g_strv_length (*command));

  Strv args = { "--argv", file };
  // Goes between --argv and the file. No target in the table starts with a dash, so the line needs
  // no -- to separate them, and -z or --json can still be added at the end.
  if (c.strict)
    args.insert (args.begin () + 1, "--strict");
  args.insert (args.end (), c.targets.begin (), c.targets.end ());
  Strv zero_args = args, json_args = args;
  zero_args.push_back ("-z");
  json_args.push_back ("--json");
  Outcome text_out = inspect (args), zero = inspect (zero_args),
          json = inspect (json_args);

  if (commands == NULL)
    {
      // A missing Exec line is an absent answer and not trouble: status 1, silence on standard
      // error, and null in JSON. Any other error is status 2 with the library's message behind the
      // file's name, and nothing on standard output in any of the three forms.
      bool none = g_error_matches (error, TOLVANE_EXEC_ERROR,
                                   TOLVANE_EXEC_ERROR_NO_EXEC);
      std::string err =
          none ? "" : "tolvane-inspect: " + file + ": " + error->message + "\n";
      for (const Outcome *got : { &text_out, &zero, &json })
        {
          EXPECT_EQ (got->status, none ? 1 : 2);
          EXPECT_EQ (got->err, err);
        }
      EXPECT_EQ (text_out.out, "");
      EXPECT_EQ (zero.out, "");
      EXPECT_EQ (json.out, none ? "null\n" : "");
      return;
    }

  for (const Outcome *got : { &text_out, &zero, &json })
    {
      EXPECT_EQ (got->status, 0) << escaped (got->err);
      EXPECT_EQ (got->err, "");
    }
  std::string nul_ended, lines;
  bool all_printable = true;
  for (const Strv &command : want)
    {
      // Separators go between commands and not behind the last one. For app %f with the targets
      // /tmp/a and /tmp/b c the text is app, /tmp/a, an empty line, app, /tmp/b c, each on a line
      // of its own.
      lines += lines.empty () ? "" : "\n";
      // The s suffix is needed here: the literal "\0" taken as a C string is empty, and the extra
      // NUL between two commands would be lost from the expectation.
      nul_ended += nul_ended.empty () ? ""s : "\0"s;
      for (const std::string &arg : command)
        {
          nul_ended += arg + '\0';
          lines += arg + "\n";
          all_printable &= printable (arg);
        }
    }
  EXPECT_EQ (zero.out, nul_ended) << escaped (zero.out);
  // Where an argument holds control characters or is not UTF-8, the text output escapes it and is
  // not the plain join built above. The NUL-ended form has no escapes and is compared in all
  // cases.
  if (all_printable)
    {
      EXPECT_EQ (text_out.out, lines);
    }

  g_autoptr (JsonNode) root = parse (json.out);
  ASSERT_TRUE (JSON_NODE_HOLDS_ARRAY (root)) << escaped (json.out);
  JsonArray *array = json_node_get_array (root);
  // Asserted before the loop, which indexes want and the JSON array with the same number.
  ASSERT_EQ (json_array_get_length (array), want.size ());
  for (guint i = 0; i < want.size (); i++)
    {
      JsonArray *command = json_array_get_array_element (array, i);
      ASSERT_NE (command, nullptr) << escaped (json.out);
      Strv got;
      for (guint a = 0; a < json_array_get_length (command); a++)
        got.push_back (json_array_get_string_element (command, a));
      Strv valid;
      for (const std::string &arg : want[i])
        {
          // JSON strings have to be UTF-8, so the expected argument has U+FFFD in place of each
          // bad byte. An argument that is valid comes back unchanged.
          g_autofree gchar *made = g_utf8_make_valid (arg.c_str (), -1);
          valid.push_back (made);
        }
      EXPECT_EQ (got, valid);
    }
}

INSTANTIATE_TEST_SUITE_P (Inspector, ExecLine, ::testing::ValuesIn (kExecCases),
                          CaseName ());

// Targets that would end their quoting, or run a command, if they were
// pasted into the line: each must reach the program whole, wherever its
// field code stands.
struct HostileCase
{
  const char *name;
  const char *target;
};

const HostileCase kHostileTargets[] = {
  { "a double quote", "a\" --output=/etc/passwd \"b" },
  { "a single quote", "it's '; id; '" },
  { "a semicolon", "/tmp/x;id" },
  { "command substitution", "$(id)" },
  { "a backquote", "`id`" },
  { "a newline", "a\nid" },
  { "a backslash", "a\\\" b\\" },
};

void
PrintTo (const HostileCase &c, std::ostream *os)
{
  *os << c.name;
}

// Each target goes through the places of kTargetPlaces in one test, so a failure names the target
// in the test's name and the Exec line in its trace.
class HostileTarget : public Inspector,
                      public ::testing::WithParamInterface<HostileCase>
{
};

// Each field code bare, in quotes, and inside the shell text of sh -c in
// either quotes. Every line prints its one target between brackets, so
// running the command shows whether the target came out whole. Inside
// quotes the value is one word of the shell text that the quotes hold,
// which for printf alone is the argument itself.
struct TargetPlace
{
  const char *exec; // @ stands for the code's letter
  bool shell_word;  // the last argument is the target as a shell word
};

// %% is the Exec escape for a percent sign, so printf gets the format [%s]. The second row puts
// the code itself in quotes, where the value comes as a quoted shell word. The last two put it in
// the text that sh -c runs, once held by single quotes and once by double quotes.
const TargetPlace kTargetPlaces[] = {
  { "printf [%%s] %@", false },
  { "printf [%%s] \"%@\"", true },
  { "sh -c 'printf \"[%%s]\" %@'", false },
  { "sh -c \"printf '[%%s]' %@\"", false },
};

// Sixteen commands for a target: four places with four codes. There is one target, so the codes
// that take a list and those that take a single file both have to give exactly one command, which
// is asserted before it is used.
TEST_P (HostileTarget, ComesOutWhole)
{
  const HostileCase &c = GetParam ();
  TempTree tree;
  for (const TargetPlace &place : kTargetPlaces)
    for (char code : { 'f', 'F', 'u', 'U' })
      {
        // Puts the letter in for the @, so the first place becomes printf [%%s] %f, then with F, u
        // and U.
        std::string exec = replace_all (place.exec, "@", std::string (1, code));
        SCOPED_TRACE (exec);
        // Writes the same file anew for each command. A backslash in a place would have to be
        // doubled to survive GKeyFile's own escapes; the four places hold none, so their text goes
        // in unchanged.
        std::string file = tree.file (
            "app.desktop", "[Desktop Entry]\nType=Application\nExec=" +
                               replace_all (exec, "\\", "\\\\") + "\n");
        // JSON, because it gives the arguments back exactly, a newline in the target included,
        // where the text output would show an escape. The targets are plain ASCII, so no byte is
        // replaced on the way.
        Outcome got = inspect ({ "--argv", "--json", file, c.target });
        ASSERT_EQ (got.status, 0) << escaped (got.err);
        g_autoptr (JsonNode) root = parse (got.out);
        ASSERT_TRUE (JSON_NODE_HOLDS_ARRAY (root)) << escaped (got.out);
        JsonArray *commands = json_node_get_array (root);
        ASSERT_EQ (json_array_get_length (commands), 1u) << escaped (got.out);
        JsonArray *command = json_array_get_array_element (commands, 0);
        Strv argv;
        for (guint i = 0; i < json_array_get_length (command); i++)
          argv.push_back (json_array_get_string_element (command, i));
        if (place.shell_word)
          {
            // Here the last argument is shell text and not the target itself: printing it would
            // show the quotes. Read as a shell would read it, it must give one word that equals
            // the target; a target that broke out of its quotes would give other words or not
            // parse.
            g_auto (GStrv) words = NULL;
            ASSERT_TRUE (
                g_shell_parse_argv (argv.back ().c_str (), NULL, &words, NULL))
                << escaped (got.out);
            EXPECT_EQ (Strv (words, words + g_strv_length (words)),
                       Strv{ c.target })
                << escaped (got.out);
            continue;
          }
        // Runs the command for real, in the temporary folder, so a file written under a relative
        // name would land there.
        Outcome ran = run (argv, { .cwd = tree.path () });
        EXPECT_EQ (ran.status, 0) << escaped (ran.err);
        // printf repeats its format for each argument it gets, so a target that was split in two
        // would print two pairs of brackets, and one that ran as a command would print something
        // else.
        EXPECT_EQ (ran.out, "[" + std::string (c.target) + "]")
            << escaped (got.out);
      }
}

INSTANTIATE_TEST_SUITE_P (Inspector, HostileTarget,
                          ::testing::ValuesIn (kHostileTargets), CaseName ());

// An endless standard input ends with the library's reason for one byte
// past the size limit, having read no more: under an address-space limit
// far below what reading on would take. Sanitizers and emulators reserve more
// address space than any such limit, so there it only has to end.
TEST_F (Inspector, EndlessStandardInputStops)
{
  if (!g_file_test ("/dev/zero", G_FILE_TEST_EXISTS))
    GTEST_SKIP () << "needs /dev/zero";
  // The shell sets the limit and then becomes the inspector through exec, so the exit status is
  // the inspector's own. ulimit -v counts in KiB: 262144 of them are 256 MiB. The last "sh" is the
  // script's $0, which leaves the whole inspector command in "$@".
  Strv limit = { "/bin/sh", "-c", "ulimit -v 262144 && exec \"$@\"", "sh" };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  limit.clear ();
#endif
  // Without the prefix, the inspector still has to stop by itself before the time limit of run().
  if (g_getenv ("TOLVANE_EXE_WRAPPER") != NULL)
    limit.clear ();
  // The library's reason for what the tool read: one byte past the limit.
  std::string zeros (kEntryMaxSize + 1, '\0');
  // Loads the same bytes that the tool is expected to have read, all of them NUL, so the wording
  // of the reason comes from the library and is not repeated here.
  g_autoptr (GError) error = NULL;
  g_autoptr (GCorvelEntry) entry = tolvane_entry_load_data (
      zeros.data (), zeros.size (), G_KEY_FILE_NONE, &error);
  ASSERT_EQ (entry, nullptr);
  std::string reason = error->message;
  // Two modes, so that the loading for an inspection and the loading for --argv are both held to
  // the limit.
  for (const char *mode : { "--json", "--argv" })
    {
      SCOPED_TRACE (mode);
      Outcome got =
          run (inspect_argv ({ mode, "-" }, limit), { .in_path = "/dev/zero" });
      EXPECT_EQ (got.status, 2);
      EXPECT_EQ (got.out, "");
      EXPECT_EQ (got.err, "tolvane-inspect: standard input: " + reason + "\n");
    }
}

// The README's samples of ./run inspect print what the tool prints, run
// from the top of the tree as ./run runs it, wherever that is, with no
// FILE on /dev/null, and whatever the XDG folders of the machine hold.
TEST_F (Inspector, ReadmeSamples)
{
  // The page's source lies in a folder directly below the top of the tree, so its folder's parent
  // is the top, where README.md is.
  g_autofree gchar *tools =
      g_path_get_dirname (g_getenv ("TOLVANE_MAN_SOURCE"));
  g_autofree gchar *top = g_path_get_dirname (tools);
  g_autofree gchar *readme_path = g_build_filename (top, "README.md", NULL);
  g_autofree gchar *readme = NULL;
  ASSERT_TRUE (g_file_get_contents (readme_path, &readme, NULL, NULL));
  const std::string prompt = "    $ ./run inspect";
  g_auto (GStrv) lines = g_strsplit (readme, "\n", -1);
  int samples = 0;
  for (gchar **l = lines; *l != NULL; l++)
    {
      // A sample is a line that starts with the prompt, indented by four spaces as code in
      // Markdown, together with the indented lines below it.
      if (!g_str_has_prefix (*l, prompt.c_str ()))
        continue;
      SCOPED_TRACE (*l);
      samples++;
      std::string shown;
      // Takes the output lines below the prompt, without their four spaces. The sample ends at a
      // line that is not indented, such as an empty one, or at the next prompt, so two commands
      // may follow each other in one block.
      for (gchar **o = l + 1; *o != NULL && g_str_has_prefix (*o, "    ") &&
                              !g_str_has_prefix (*o, "    $");
           o++)
        shown += std::string (*o + 4) + "\n";
      g_auto (GStrv) words = NULL;
      // GLib reports an error for a command line without any words. The second condition accepts
      // that for a sample that is just ./run inspect; words is then still NULL and the argument
      // list below is empty.
      ASSERT_TRUE (
          g_shell_parse_argv (*l + prompt.size (), NULL, &words, NULL) ||
          *(*l + prompt.size ()) == '\0');
      Strv args (words, words + (words ? g_strv_length (words) : 0));
      // Everything that could differ between machines is pinned: the XDG variables, the standard
      // input, and the folder that relative names in a sample start from.
      Outcome got =
          inspect (args, { .env = kNoXdg, .in_path = "/dev/null", .cwd = top });
      EXPECT_EQ (got.status, 0) << escaped (got.err);
      EXPECT_EQ (got.out, shown);
    }
  // Keeps the test from passing because it found nothing, as it would if the README came to write
  // its prompts in another way.
  EXPECT_GE (samples, 2);
}

// What -z is for: xargs -0 gets exactly the arguments of one command.
TEST_F (Inspector, ZeroTerminatedFeedsXargs)
{
  g_autofree gchar *sh = g_find_program_in_path ("sh");
  g_autofree gchar *xargs = g_find_program_in_path ("xargs");
  if (sh == NULL || xargs == NULL)
    GTEST_SKIP () << "needs sh and xargs";
  // The command becomes part of a shell script, so each word is quoted: the path of the tree or of
  // the inspector may hold characters that mean something to the shell.
  std::string program;
  for (const std::string &word :
       inspect_argv ({ "--argv", "-z", expand ("@T@/argv/app.desktop") }))
    program += shell_quoted (word) + " ";
  // The last word of the list is the script's $1, which the script passes on as the target. xargs
  // -0 splits at NULs alone, so the space in --name=A B stays, and printf prints one pair of
  // brackets for each argument.
  Outcome got = run (
      { sh, "-c", program + "\"$1\" | xargs -0 printf '[%s]'", "sh", "/a b" });
  EXPECT_EQ (got.status, 0) << escaped (got.err);
  EXPECT_EQ (got.out, "[app][--name=A B][/a b]");
}

// Output that does not reach its file is one line and exit status 2, in
// every mode.
TEST_F (Inspector, WriteErrorIsOneLine)
{
  // The device can be opened but fails each write with ENOSPC, which is how a full disk looks to a
  // program.
  if (!g_file_test ("/dev/full", G_FILE_TEST_EXISTS))
    GTEST_SKIP () << "needs /dev/full";
  for (const Strv &args :
       { Strv{ "@EX@" }, Strv{ "--get", "Exec", "@EX@" },
         Strv{ "--json", "@EX@" }, Strv{ "--list" }, Strv{ "--version" },
         Strv{ "--help" }, Strv{ "--fields" } })
    {
      SCOPED_TRACE (args[0]);
      // The folder low gives --list entries to print. Without any it would have nothing to write,
      // and so no error to report.
      Outcome got = inspect (expand (args),
                             { .env = { { "XDG_DATA_HOME", expand ("@T@/low") },
                                        { "XDG_DATA_DIRS", "/nowhere" } },
                               .out_path = "/dev/full" });
      EXPECT_EQ (got.status, 2);
      EXPECT_EQ (got.err,
                 "tolvane-inspect: write error: No space left on device\n");
    }
}

// Runs @argv as run_unprivileged does, with an empty standard input and
// each output in a file of @tree that this process opens. The alarm, which
// outlives exec, ends a program that hangs.
Outcome
run_unprivileged_program (const Strv &argv, const TempTree &tree)
{
  // The three files are opened here, before the privileges are dropped, so the program needs no
  // right to open or create anything in the tree. O_CLOEXEC closes these descriptors in the
  // program; the copies that dup2 makes on 0, 1 and 2 do not have the flag and stay open.
  int in = open ("/dev/null", O_RDONLY | O_CLOEXEC);
  int out = open (tree.at ("stdout").c_str (),
                  O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int err = open (tree.at ("stderr").c_str (),
                  O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_TRUE (in >= 0 && out >= 0 && err >= 0) << g_strerror (errno);
  std::vector<const char *> args;
  for (const std::string &a : argv)
    args.push_back (a.c_str ());
  args.push_back (nullptr);
  int status = run_unprivileged ([&] {
    // Has to come before the exec, and failing here returns 126, which cannot be mistaken for one
    // of the inspector's own statuses, 0 to 2.
    if (dup2 (in, 0) < 0 || dup2 (out, 1) < 0 || dup2 (err, 2) < 0)
      return 126;
    alarm (kChildSeconds);
    // Returns only on failure. Standard error is already the file by then, so the reason lands in
    // the outcome's err; 127 is the status that shells use for a command that was not found.
    execvp (args[0], const_cast<char **> (args.data ()));
    fprintf (stderr, "%s: %s\n", args[0], g_strerror (errno));
    return 127;
  });
  for (int fd : { in, out, err })
    close (fd);
  // Reads the files after the program has ended, through their names and not through the
  // descriptors, whose offset the program has moved to the end.
  auto text = [&] (const char *name) {
    g_autofree gchar *contents = NULL;
    gsize length = 0;
    EXPECT_TRUE (g_file_get_contents (tree.at (name).c_str (), &contents,
                                      &length, NULL));
    return std::string (contents ? contents : "", length);
  };
  return { status, text ("stdout"), text ("stderr") };
}

// A folder that cannot be opened is one line that names it once, and the
// files beside it are still inspected. The folder has mode 0, and the
// program runs where that holds even for root.
TEST_F (Inspector, UnreadableFolderIsNamedOnce)
{
  TempTree tree;
  std::string outer = tree.dir ("outer");
  std::string inner = tree.dir ("outer/inner");
  std::string good =
      tree.file ("outer/good.desktop", "[Desktop Entry]\nName=G\n");
  tree.file ("outer/inner/hidden.desktop", "[Desktop Entry]\nName=H\n");
  // Comes after hidden.desktop is written: nothing can be created in a folder of mode 0 without
  // special rights.
  ASSERT_EQ (g_chmod (inner.c_str (), 0), 0);

  Outcome got = run_unprivileged_program (
      inspect_argv ({ "--get", "Name", outer }), tree);
  // The status tells of the trouble although the other file was answered. The answer has its
  // file's path in front because the argument was a folder.
  EXPECT_EQ (got.status, 2) << escaped (got.err);
  EXPECT_EQ (got.out, good + ": G\n") << escaped (got.out);
  // The walk's trouble, framed as a file that does not load.
  EXPECT_EQ (got.err, "tolvane-inspect: " + inner + ": Permission denied\n");
}

// The bash completion, sourced as bash-completion would, offers the
// options and, after --get, the fields the program lists.
TEST_F (Inspector, BashCompletion)
{
  const char *script = g_getenv ("TOLVANE_COMPLETION");
  g_autofree gchar *bash = g_find_program_in_path ("bash");
  if (script == NULL || bash == NULL)
    GTEST_SKIP () << "needs bash and the completion script";
  // COMP_WORDS[0] runs the inspector through a function of that name.
  std::string program;
  // The command is put together with single quotes around each word, as the body of a shell
  // function. This works for paths that hold no single quote themselves.
  for (const std::string &word : inspect_argv ({}))
    program += " '" + word + "'";
  // The words on the line after the program's name, the last of them being the one to complete,
  // and what must be offered, sorted. In "--get = startup_w" the equals sign is a word of its own,
  // which is how bash hands over --get=startup_w. Behind -- there are files only, so no option is
  // offered.
  struct
  {
    const char *words;
    const char *offered;
  } cases[] = {
    { "--g", "--get\n" },
    { "--j", "--json\n" },
    { "--get Ex", "Exec\nExecDBus\n" },
    { "--k", "--keep-going\n" },
    { "--w", "--watch\n" },
    { "--a", "--argv\n--autostart\n" },
    { "--d", "--desktop\n" },
    { "--s", "--strict\n" },
    { "--z", "--zero-terminated\n" },
    { "--get name_t", "name_translated\n" },
    { "--get generic_name_t", "generic_name_translated\n" },
    { "--get Comm", "Comment\n" },
    { "--get = startup_w", "startup_wm_class\n" },
    { "-- --j", "" },
  };
  for (const auto &c : cases)
    {
      SCOPED_TRACE (c.words);
      // Does what bash does on a Tab: it fills COMP_WORDS and COMP_CWORD and calls the completion
      // function, which answers in COMPREPLY. For "--get Ex" there are three words and the index
      // is 2. The function named tolvane-inspect makes the script ask the program under test for
      // its fields. The registration is printed on standard error to keep it apart from the
      // offers.
      std::string code = "source '" + std::string (script) +
                         "'\n"
                         "tolvane-inspect () {" +
                         program +
                         " \"$@\"; }\n"
                         "COMP_WORDS=(tolvane-inspect " +
                         c.words +
                         ")\n"
                         "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                         "_tolvane_inspect\n"
                         "printf '%s\\n' \"${COMPREPLY[@]}\" | sort\n"
                         "complete -p tolvane-inspect >&2\n";
      Outcome got = run ({ bash, "--norc", "-c", code });
      EXPECT_EQ (got.status, 0) << escaped (got.err);
      // With an empty COMPREPLY, printf still runs its format once and prints an empty line, so a
      // lone newline means that nothing was offered.
      EXPECT_EQ (got.out == "\n" ? "" : got.out, c.offered);
      EXPECT_EQ (got.err,
                 "complete -o default -F _tolvane_inspect tolvane-inspect\n");
    }
}

// The fields the inspector knows, from its hidden --fields: each name and
// its JSON name.
std::vector<std::pair<std::string, std::string>>
tool_fields ()
{
  Outcome got = inspect ({ "--fields" });
  EXPECT_EQ (got.status, 0) << escaped (got.err);
  std::vector<std::pair<std::string, std::string>> fields;
  g_auto (GStrv) lines = g_strsplit (got.out.c_str (), "\n", -1);
  // The output ends with a newline, which leaves an empty last piece after the split; the loop
  // stops there.
  for (gchar **l = lines; *l != NULL && **l != '\0'; l++)
    {
      g_auto (GStrv) cells = g_strsplit (*l, "\t", -1);
      EXPECT_EQ (g_strv_length (cells), 2u) << *l;
      // A line that does not have two cells is reported above and then left out, so the second
      // cell is not read where there is none.
      if (g_strv_length (cells) == 2)
        fields.emplace_back (cells[0], cells[1]);
    }
  return fields;
}

// The inspector's fields are the library's list and its own extras, so a
// new accessor reaches the tool, its completion and its page by itself.
TEST_F (Inspector, FieldsAreTheAccessorListAndExtras)
{
  // Compares by the key's own name, the first of each pair. A key added to the accessor table is
  // looked for in the tool without a change here.
  auto fields = tool_fields ();
  for (size_t i = 0; i < TOLVANE_N_ACCESSORS; i++)
    {
      const char *key = tolvane_accessors[i].key;
      EXPECT_TRUE (std::any_of (fields.begin (), fields.end (),
                                [&] (const auto &f) { return f.first == key; }))
          << key;
    }
  // Strictly more: the tool also has fields that are not keys with an accessor of their own, and
  // losing them all would show here.
  EXPECT_GT (fields.size (), TOLVANE_N_ACCESSORS);
}

// The page lists every field the inspector knows, by both names; its
// source has them whole, where the rendered page may hyphenate them.
TEST_F (Inspector, ManualPageNamesEveryField)
{
  g_autofree gchar *source = NULL;
  ASSERT_TRUE (g_file_get_contents (g_getenv ("TOLVANE_MAN_SOURCE"), &source,
                                    NULL, NULL));
  // The name is searched with its bold marks and the JSON name with its brackets, so a short name
  // such as Name is not found by chance inside a longer one.
  std::string page = source;
  for (const auto &[name, json] : tool_fields ())
    {
      EXPECT_NE (page.find ("**" + name + "**"), std::string::npos) << name;
      EXPECT_NE (page.find ("(" + json + ")"), std::string::npos) << json;
    }
}

bool
snake_case (const char *name)
{
  // strspn gives the length of the leading part made of allowed characters, so it equals the full
  // length when no other character occurs: 4 for name, but 0 for Name. An empty name would pass
  // that comparison with 0 on both sides and is refused first.
  return *name != '\0' &&
         strspn (name, "abcdefghijklmnopqrstuvwxyz0123456789_") ==
             strlen (name);
}

// Checks the shape of one file's JSON: its sections, the form of their names, and the JSON type of
// each kind of answer. German is asked for because the example's translated name then differs from
// the plain one, so the two members cannot be swapped unnoticed.
TEST_F (Inspector, JsonNamesAreSnakeCaseAndValuesTyped)
{
  Outcome got = inspect ({ "--json", expand ("@EX@") },
                         { .env = { { "LANGUAGE", "de" } } });
  ASSERT_EQ (got.status, 0) << escaped (got.err);
  g_autoptr (JsonNode) root = parse (got.out);
  ASSERT_TRUE (JSON_NODE_HOLDS_OBJECT (root)) << escaped (got.out);
  JsonObject *file = json_node_get_object (root);
  EXPECT_STREQ (json_object_get_string_member (file, "locale"), "de");
  JsonObject *desktop = json_object_get_object_member (file, "desktop_entry");
  JsonObject *app = json_object_get_object_member (file, "application");
  ASSERT_TRUE (desktop && app);
  // Only the names of members are held to snake case. The names of groups and keys come from the
  // file, and the JSON has them as values, so they keep their spelling.
  for (JsonObject *section : { file, desktop, app })
    {
      // The list is freed at the end of each round, but the strings in it belong to the object.
      g_autoptr (GList) names = json_object_get_members (section);
      for (GList *n = names; n != NULL; n = n->next)
        EXPECT_TRUE (snake_case (static_cast<const char *> (n->data)))
            << static_cast<const char *> (n->data);
    }
  // Ties the output to the field list by number: a field left out of the JSON, or a member that is
  // no field, breaks the sum.
  EXPECT_EQ (json_object_get_size (desktop) + json_object_get_size (app),
             tool_fields ().size ());
  EXPECT_STREQ (json_object_get_string_member (desktop, "name_translated"),
                "Notizen");
  EXPECT_STREQ (json_object_get_string_member (desktop, "startup_wm_class"),
                "Notes");
  // A key that the file lacks is present as null and not left out, so a reader finds the same
  // members for each file. Booleans and lists come as JSON booleans and arrays, not as text.
  EXPECT_TRUE (json_object_get_null_member (desktop, "url"));
  EXPECT_TRUE (json_object_get_boolean_member (desktop, "startup_notify"));
  JsonArray *mime = json_object_get_array_member (desktop, "mime_type");
  ASSERT_NE (mime, nullptr);
  EXPECT_STREQ (json_array_get_string_element (mime, 1), "text/markdown");
  EXPECT_STREQ (json_object_get_string_member (app, "application_id"),
                "org.example.Notes");

  // Groups and their keys are arrays, which keeps the order that they have in the file; an object
  // would not promise that to its reader.
  JsonArray *groups = json_object_get_array_member (file, "groups");
  ASSERT_EQ (json_array_get_length (groups), 2u);
  JsonObject *second = json_array_get_object_element (groups, 1);
  EXPECT_STREQ (json_object_get_string_member (second, "name"),
                "X-Application");
  JsonObject *key = json_array_get_object_element (
      json_object_get_array_member (second, "keys"), 0);
  EXPECT_STREQ (json_object_get_string_member (key, "key"), "OrganizationName");
  EXPECT_STREQ (json_object_get_string_member (key, "value"), "org.example");
}

// More than one file, a folder, or a list gives one array. The test goes through the inspection of
// files, --get, the list and the autostart list, and checks which members the objects have.
TEST_F (Inspector, JsonForSeveralFilesAndListIsAnArray)
{
  std::string folder = expand ("@T@/folder");
  Outcome files = inspect ({ "--json", expand ("@EX@"), folder });
  ASSERT_EQ (files.status, 0) << escaped (files.err);
  g_autoptr (JsonNode) all = parse (files.out);
  ASSERT_TRUE (JSON_NODE_HOLDS_ARRAY (all)) << escaped (files.out);
  // The example and the two desktop files below the folder. notes.txt and the two backups there do
  // not end in .desktop and are not counted.
  EXPECT_EQ (json_array_get_length (json_node_get_array (all)), 3u);

  // --get pairs each answer with its file; an absent one is null.
  for (const char *field : { "Name", "URL" })
    {
      SCOPED_TRACE (field);
      Outcome get = inspect ({ "--json", "--get", field, folder });
      // Neither file has a URL, so that round exits with 1 but still prints both pairs, each with
      // a null value.
      EXPECT_EQ (get.status, strcmp (field, "URL") == 0 ? 1 : 0);
      g_autoptr (JsonNode) answers = parse (get.out);
      ASSERT_TRUE (JSON_NODE_HOLDS_ARRAY (answers)) << escaped (get.out);
      JsonArray *array = json_node_get_array (answers);
      ASSERT_EQ (json_array_get_length (array), 2u) << escaped (get.out);
      // The order of the walk: the file of the folder itself, then the one in its subfolder.
      const char *files[] = { "/b.desktop", "/sub/a.desktop" };
      const char *names[] = { "B", "A" };
      for (guint i = 0; i < 2; i++)
        {
          JsonObject *answer = json_array_get_object_element (array, i);
          ASSERT_NE (answer, nullptr) << escaped (get.out);
          EXPECT_EQ (json_object_get_size (answer), 2u);
          EXPECT_STREQ (json_object_get_string_member (answer, "file"),
                        (folder + files[i]).c_str ());
          JsonNode *value = json_object_get_member (answer, "value");
          ASSERT_NE (value, nullptr) << escaped (get.out);
          if (strcmp (field, "URL") == 0)
            EXPECT_TRUE (JSON_NODE_HOLDS_NULL (value));
          else
            EXPECT_STREQ (json_node_get_string (value), names[i]);
        }
    }

  Outcome list =
      inspect ({ "--list", "--json" },
               { .env = { { "XDG_DATA_HOME", expand ("@T@/home") },
                          { "XDG_DATA_DIRS", expand ("@T@/high:@T@/low") } } });
  ASSERT_EQ (list.status, 0) << escaped (list.err);
  g_autoptr (JsonNode) entries = parse (list.out);
  ASSERT_TRUE (JSON_NODE_HOLDS_ARRAY (entries)) << escaped (list.out);
  JsonArray *array = json_node_get_array (entries);
  // Three files but two IDs: kde/two.desktop in high and kde-two.desktop in low share one, and the
  // first folder wins.
  ASSERT_EQ (json_array_get_length (array), 2u);
  for (guint i = 0; i < 2; i++)
    {
      g_autoptr (GList) members =
          json_object_get_members (json_array_get_object_element (array, i));
      Strv names;
      for (GList *m = members; m != NULL; m = m->next)
        names.push_back (static_cast<const char *> (m->data));
      // Compares the order too. json-glib gives the members in the order in which they were added,
      // which here is the order in the tool's output.
      EXPECT_EQ (names,
                 (Strv{ "id", "type", "name_translated", "no_display", "hidden",
                        "application_id", "file", "should_show" }));
    }
  JsonObject *two = json_array_get_object_element (array, 0);
  EXPECT_STREQ (json_object_get_string_member (two, "id"), "kde-two.desktop");
  EXPECT_STREQ (json_object_get_string_member (two, "type"), "Application");
  EXPECT_STREQ (json_object_get_string_member (two, "name_translated"),
                "Two high");
  EXPECT_FALSE (json_object_get_boolean_member (two, "no_display"));
  EXPECT_STREQ (json_object_get_string_member (two, "application_id"),
                "org.example.Two");
  EXPECT_STREQ (json_object_get_string_member (two, "file"),
                expand ("@T@/high/applications/kde/two.desktop").c_str ());
  EXPECT_TRUE (json_object_get_boolean_member (two, "should_show"));
  JsonObject *one = json_array_get_object_element (array, 1);
  // The entry is listed although it is hidden; being hidden shows in its member and makes
  // should_show false. It has no application group, so its application ID is null.
  EXPECT_TRUE (json_object_get_boolean_member (one, "hidden"));
  EXPECT_TRUE (json_object_get_null_member (one, "application_id"));
  EXPECT_FALSE (json_object_get_boolean_member (one, "should_show"));

  // The autostart list answers should-autostart in the same place.
  Env env;
  for (const auto &[name, value] : kAutostart)
    env[name] = expand (value);
  Outcome autostart =
      inspect ({ "--list", "--autostart", "--json" }, { .env = env });
  ASSERT_EQ (autostart.status, 0) << escaped (autostart.err);
  g_autoptr (JsonNode) started = parse (autostart.out);
  ASSERT_TRUE (JSON_NODE_HOLDS_ARRAY (started)) << escaped (autostart.out);
  JsonArray *starts = json_node_get_array (started);
  ASSERT_EQ (json_array_get_length (starts), 3u);
  JsonObject *a = json_array_get_object_element (starts, 0);
  EXPECT_STREQ (json_object_get_string_member (a, "id"), "a.desktop");
  // The last member changes its name with the mode, so a reader cannot take the answer to one
  // question for the other.
  EXPECT_FALSE (json_object_has_member (a, "should_show"));
  // This entry has NoDisplay=true, which keeps it out of menus but does not keep it from being
  // started at login. The second one has Hidden=true and is not started.
  EXPECT_TRUE (json_object_get_boolean_member (a, "should_autostart"));
  EXPECT_FALSE (json_object_get_boolean_member (
      json_array_get_object_element (starts, 1), "should_autostart"));
}

// A binary file's first "line" runs to kilobytes of bytes that are not
// text; its message is still one short, printable line.
TEST_F (Inspector, BinaryFileGivesOneShortLine)
{
  // The literal is split because a hex escape takes all the hex digits that follow: "\x7fE" would
  // read the E as part of the number.
  std::string bytes = "\x7f"
                      "ELF\x02\x01\x01";
  // Each ninth byte is 0x80 or higher and the others lie between 1 and 31, so there is no
  // printable ASCII and no NUL: i = 9 gives 0x89 and i = 10 gives 11.
  for (int i = 0; bytes.size () < 13000; i++)
    bytes += static_cast<char> (i % 9 == 0 ? 0x80 + i % 128 : 1 + i % 31);
  // Written to the top of the shared tree, which no test walks, so it does not turn up in the
  // output of another one.
  std::string path = expand ("@T@/binary.desktop");
  ASSERT_TRUE (
      g_file_set_contents (path.c_str (), bytes.data (), bytes.size (), NULL));

  Outcome got = inspect ({ "--get", "Exec", path, expand ("@EX@") });
  EXPECT_EQ (got.status, 2);
  // The bad file comes first on the command line, so this also shows that the tool went on to the
  // next one.
  EXPECT_EQ (got.out, expand ("@EX@: notes %U\n"));
  ASSERT_FALSE (got.err.empty ());
  // The first newline is also the last character, so the message is one line. The assertion before
  // it matters: with no output at all, size () - 1 would wrap round.
  EXPECT_EQ (got.err.find ('\n'), got.err.size () - 1) << escaped (got.err);
  std::string line = got.err.substr (0, got.err.size () - 1);
  EXPECT_EQ (line.rfind ("tolvane-inspect: " + path + ": ", 0), 0u)
      << escaped (line);
  // Asserted and not just expected, because the two checks below step through the text as UTF-8.
  // The limit of 200 counts characters, not bytes, and includes the path.
  ASSERT_TRUE (g_utf8_validate (line.c_str (), line.size (), NULL))
      << escaped (line);
  EXPECT_LE (g_utf8_strlen (line.c_str (), -1), 200) << escaped (line);
  for (const char *p = line.c_str (); *p != '\0'; p = g_utf8_next_char (p))
    EXPECT_FALSE (g_unichar_iscntrl (g_utf8_get_char (p))) << escaped (line);
}

// The manual page renders without a warning and names every JSON key.
TEST_F (Inspector, ManualPage)
{
  const char *page = g_getenv ("TOLVANE_MAN_PAGE");
  g_autofree gchar *groff = g_find_program_in_path ("groff");
  g_autofree gchar *man = g_find_program_in_path ("man");
  if (page == NULL || groff == NULL || man == NULL)
    GTEST_SKIP () << "needs the built page, groff and man";

  // -ww turns on all of groff's warnings and -z drops the formatted page, so standard error is the
  // whole result. -t runs the preprocessor for tables.
  Outcome roff = run ({ groff, "-ww", "-z", "-t", "-man", page });
  EXPECT_EQ (roff.status, 0);
  EXPECT_EQ (roff.err, "");
  // man's sandbox refuses the preloaded library of a faked clock.
  Outcome shown =
      run ({ man, "--warnings", "-l", page },
           { .env = { { "MANWIDTH", "80" }, { "MAN_DISABLE_SECCOMP", "1" } } });
  EXPECT_EQ (shown.status, 0);
  EXPECT_EQ (shown.err, "");

  for (const char *text : { "--get",
                            "--list",
                            "--autostart",
                            "--keep-going",
                            "--watch",
                            "--argv",
                            "--zero-terminated",
                            "--json",
                            "--version",
                            "--help",
                            "EXIT STATUS",
                            "XDG_DATA_DIRS",
                            "XDG_CONFIG_DIRS",
                            "XDG_CURRENT_DESKTOP",
                            "locale",
                            "groups",
                            "file",
                            "id",
                            "should_show",
                            "should_autostart",
                            "tolvane-launcher(3)" })
    EXPECT_NE (shown.out.find (text), std::string::npos) << escaped (text);
}
// The JSON is written as it goes, in the layout of json-glib's pretty
// printer: the same text as json-glib gives for the parsed tree.
TEST_F (Inspector, JsonLayoutIsJsonGlibs)
{
  // One row for each form of output: a single file, several, a folder without entries, a list as
  // an answer, one answer per file, the two lists, and commands. Each must exit with 0 and print a
  // single JSON document, or the parsing below has nothing to compare.
  const Strv cases[] = {
    { "--json", "@EX@" },
    { "--json", "@T@/quotes.desktop" },
    { "--json", "@EX@", "@T@/folder" },
    { "--json", "@T@/links/applications/r" }, // a folder without entries
    { "--json", "--get", "Categories", "@EX@" },
    { "--json", "--get", "Categories", "@EX@", "@T@/folder" },
    { "--json", "--list" },
    { "--json", "--list", "--autostart" },
    { "--json", "--argv", "@T@/argv/app.desktop", "/a", "/b" },
  };
  for (const Strv &args : cases)
    {
      SCOPED_TRACE (escaped (expand (args).back ()));
      Outcome got =
          inspect (expand (args),
                   { .env = { { "XDG_DATA_HOME", expand ("@T@/low") },
                              { "XDG_DATA_DIRS", "/nowhere" },
                              { "XDG_CONFIG_HOME", expand ("@T@/config") },
                              { "XDG_CONFIG_DIRS", "/nowhere" } } });
      // Parses the output, has json-glib print the tree again and compares the two texts byte for
      // byte. That catches differences in indentation, escapes and empty arrays that a comparison
      // of the parsed values would miss. The newline is added because the generator does not end
      // its text with one.
      ASSERT_EQ (got.status, 0) << escaped (got.err);
      g_autoptr (JsonNode) root = parse (got.out);
      g_autoptr (JsonGenerator) generator = json_generator_new ();
      json_generator_set_pretty (generator, TRUE);
      json_generator_set_root (generator, root);
      g_autofree gchar *pretty = json_generator_to_data (generator, NULL);
      EXPECT_EQ (got.out, std::string (pretty) + "\n");
    }
}

// Group and key names that are not UTF-8 are JSON strings all the same,
// with U+FFFD for each bad byte; the text output escapes them.
TEST_F (Inspector, NamesThatAreNotUtf8)
{
  // The group is named Gr, the byte 0xff, up, and its key is K and the byte 0xfe. Neither byte can
  // occur in UTF-8, so both outputs have to find a way to show them.
  const std::string file = "[Desktop Entry]\nName=x\n[Gr\xff"
                           "up]\nK\xfe=v\n";
  Outcome json = inspect ({ "--json", "-" }, { .in = file });
  ASSERT_EQ (json.status, 0) << escaped (json.err);
  g_autoptr (JsonNode) root = parse (json.out);
  ASSERT_TRUE (JSON_NODE_HOLDS_OBJECT (root)) << escaped (json.out);
  JsonArray *groups =
      json_object_get_array_member (json_node_get_object (root), "groups");
  ASSERT_EQ (json_array_get_length (groups), 2u) << escaped (json.out);
  JsonObject *group = json_array_get_object_element (groups, 1);
  // ef bf bd is U+FFFD in UTF-8. The rest of the name is unchanged, so the group can still be
  // recognized.
  EXPECT_STREQ (json_object_get_string_member (group, "name"),
                "Gr\xef\xbf\xbdup");
  JsonObject *key = json_array_get_object_element (
      json_object_get_array_member (group, "keys"), 0);
  EXPECT_STREQ (json_object_get_string_member (key, "key"), "K\xef\xbf\xbd");
  EXPECT_STREQ (json_object_get_string_member (key, "value"), "v");

  Outcome text = inspect ({ "-" }, { .in = file });
  // The text output keeps the value of the byte as \xff, where JSON has a replacement character
  // that is the same for each bad byte.
  EXPECT_NE (text.out.find ("\n  Gr\\xffup\n    K\\xfe "), std::string::npos)
      << escaped (text.out);
}

// With TOLVANE_EXAMPLE empty, the example is the installed one.
TEST_F (Inspector, ExampleIsTheInstalledOne)
{
  if (!have_terminal ())
    GTEST_SKIP () << "needs a pseudo-terminal";
  Outcome got =
      inspect ({}, { .env = { { "TOLVANE_EXAMPLE", "" } }, .terminal = true });
  // Searches both streams, since the tool names the path either way: as the inspected file when
  // the example is installed, or in its message when it is not.
  EXPECT_NE ((got.out + got.err).find (TOLVANE_INSTALLED_EXAMPLE),
             std::string::npos)
      << escaped (got.out) << escaped (got.err);
}

// The walk that tests and benchmarks read their corpus through asks for no
// errors: a folder it cannot open is skipped without a word on either
// stream. The folder has mode 0, and the walk runs where that holds even
// for root; it reports back what it found through a pipe.
TEST_F (Inspector, CorpusWalkSkipsUnreadableFolderQuietly)
{
  TempTree tree;
  std::string outer = tree.dir ("corpus");
  std::string good =
      tree.file ("corpus/good.desktop", "[Desktop Entry]\nName=G\n");
  tree.file ("corpus/inner/hidden.desktop", "[Desktop Entry]\nName=G\n");
  // Done after hidden.desktop is in place, since a folder of mode 0 takes no new files from an
  // ordinary user.
  ASSERT_EQ (g_chmod (tree.at ("corpus/inner").c_str (), 0), 0);
  ScopedEnv corpus ("TOLVANE_CORPUS", outer.c_str ());

  int report[2];
  ASSERT_EQ (pipe (report), 0);
  // The capture starts before the child is made, so the child inherits the redirected streams and
  // what the walk printed there would be caught too.
  testing::internal::CaptureStdout ();
  testing::internal::CaptureStderr ();
  int status = run_unprivileged ([&] {
    close (report[0]);
    std::string found;
    for (const std::string &path : corpus_files ())
      found += path + "\n";
    // The same walk, asked for its errors: the inner folder was indeed out
    // of reach.
    const char *dirs[] = { outer.c_str (), NULL };
    int errors = 0;
    // The callback counts the calls that come with an error and returns TRUE to let the walk go
    // on. The total of 1 proves that the inner folder was really closed to this process; without
    // it, a folder that opened would go unnoticed as long as the first walk was quiet.
    tolvane_walk (
        TOLVANE_WALK_APPLICATIONS, dirs,
        [] (const gchar *, const gchar *, const GError *error,
            gpointer n) -> gboolean {
          *static_cast<int *> (n) += error != NULL;
          return TRUE;
        },
        &errors);
    found += std::to_string (errors) + " error(s)\n";
    // The parent reads only after the child has ended, so the report has to fit into the pipe's
    // buffer. One path and a short line do; a long report would block here with nobody reading.
    bool written = write (report[1], found.data (), found.size ()) ==
                   static_cast<ssize_t> (found.size ());
    return written ? 0 : 1;
  });
  std::string out = testing::internal::GetCapturedStdout ();
  std::string err = testing::internal::GetCapturedStderr ();
  // The parent's own copy of the writing end has to go before it reads: as long as one is open,
  // read() waits for more and the loop below does not see the end.
  close (report[1]);
  std::string found;
  char buffer[4096];
  for (ssize_t n; (n = read (report[0], buffer, sizeof buffer)) > 0;)
    found.append (buffer, n);
  close (report[0]);

  EXPECT_EQ (status, 0);
  EXPECT_EQ (found, good + "\n1 error(s)\n") << escaped (found);
  EXPECT_EQ (out, "") << escaped (out);
  EXPECT_EQ (err, "") << escaped (err);
}
// --list --watch: the list, then each change on a line of its own as it
// happens, in text and in JSON, until the tool is stopped. The JSON round
// names the folders, which the watch follows as the list does.
TEST_F (Inspector, ListWatchPrintsEachChange)
{
  // A private tree, since the test adds, replaces and removes entries while the tool is watching.
  TempTree t;
  const std::string app = "[Desktop Entry]\nType=Application\nExec=app\n";
  t.dir ("home/applications");
  // The eight columns of a list line: the ID, the type, the name, NoDisplay, Hidden, the
  // application ID, which is empty here, the file and should-show.
  auto line_of = [&] (const char *id, const char *name, const char *rel) {
    return std::string (id) + "\tApplication\t" + name + "\tfalse\tfalse\t\t" +
           t.at (rel) + "\ttrue\n";
  };
  for (bool json : { false, true })
    {
      SCOPED_TRACE (json ? "json" : "text");
      // Written at the start of each round, because the round before ends by deleting it.
      t.file ("sys/applications/a.desktop", app + "Name=A\n");
      Strv args = { "--list", "--watch" };
      // The folders are given in the order in which the variables name them in the text round, the
      // user's first. In this round both variables point to a folder that does not exist, so the
      // entries can come from the arguments alone.
      if (json)
        args.insert (args.end (), { "--json", t.at ("home/applications"),
                                    t.at ("sys/applications") });
      Strv argv = inspect_argv (args);
      std::vector<char *> cargv;
      for (std::string &a : argv)
        cargv.push_back (a.data ());
      cargv.push_back (NULL);
      gchar **envp = g_get_environ ();
      std::string home = t.at (json ? "nowhere" : "home");
      std::string sys = t.at (json ? "nowhere" : "sys");
      // Each call may move the array and returns the one to use from then on, so the result has to
      // be assigned back. The array belongs to this function until it is freed below.
      envp = g_environ_setenv (envp, "XDG_DATA_HOME", home.c_str (), TRUE);
      envp = g_environ_setenv (envp, "XDG_DATA_DIRS", sys.c_str (), TRUE);
      envp = g_environ_unsetenv (envp, "XDG_CURRENT_DESKTOP");
      GPid pid = 0;
      int out = -1;
      g_autoptr (GError) error = NULL;
      // run() cannot be used: it collects the output until the child ends, and this one does not
      // end by itself. G_SPAWN_DO_NOT_REAP_CHILD leaves the process to this test, which needs the
      // waitpid() below to see how it ended.
      bool started = g_spawn_async_with_pipes (
          NULL, cargv.data (), envp,
          (GSpawnFlags) (G_SPAWN_DO_NOT_REAP_CHILD |
                         G_SPAWN_SEARCH_PATH_FROM_ENVP),
          NULL, NULL, &pid, NULL, &out, NULL, &error);
      g_strfreev (envp);
      ASSERT_TRUE (started) << error->message;

      // What it printed by the time it has @count more lines, ten seconds
      // at most.
      std::string pending;
      // Waits until the text holds count newlines and returns all that has arrived, not just count
      // lines. A line too many therefore makes a comparison fail, in this call or a later one,
      // instead of being dropped.
      auto lines = [&] (size_t count) {
        gint64 end = g_get_monotonic_time () + 10 * G_USEC_PER_SEC;
        while ((size_t) std::count (pending.begin (), pending.end (), '\n') <
               count)
          {
            struct pollfd p = { out, POLLIN, 0 };
            // The clock counts microseconds and poll() takes milliseconds: 2500000 left become
            // 2500. The time left is worked out anew for each turn, so many small reads cannot
            // stretch the ten seconds.
            gint64 left = (end - g_get_monotonic_time ()) / 1000;
            char buffer[4096];
            ssize_t got = left > 0 && poll (&p, 1, (int) left) > 0
                              ? read (out, buffer, sizeof buffer)
                              : 0;
            // Covers the end of the output, an error and the time running out alike. What has
            // arrived so far is returned, and the caller's comparison shows what is missing.
            if (got <= 0)
              break;
            pending.append (buffer, got);
          }
        std::string text = pending;
        pending.clear ();
        return text;
      };
      std::string mine = "home/applications/a.desktop";
      if (!json)
        {
          EXPECT_EQ (lines (1),
                     line_of ("a.desktop", "A", "sys/applications/a.desktop"));
          // Written under a name that does not end in .desktop and then renamed, so the entry
          // appears in one step and complete. Written in place, it could be seen half finished and
          // give more than one change.
          t.file (mine + ".new", app + "Name=Mine\n");
          EXPECT_EQ (
              g_rename (t.at (mine + ".new").c_str (), t.at (mine).c_str ()),
              0);
          // The user's file now hides the system's of the same ID, and the change is one line with
          // the new answer. Removing it brings the system's entry back, again as a line of its
          // own.
          EXPECT_EQ (lines (1), line_of ("a.desktop", "Mine", mine.c_str ()));
          EXPECT_EQ (g_unlink (t.at (mine).c_str ()), 0);
          EXPECT_EQ (lines (1),
                     line_of ("a.desktop", "A", "sys/applications/a.desktop"));
          EXPECT_EQ (g_unlink (t.at ("sys/applications/a.desktop").c_str ()),
                     0);
          // With the last file gone nothing is left under the ID, and the line has the ID with all
          // other columns empty.
          EXPECT_EQ (lines (1), "a.desktop\t\t\t\t\t\t\t\n");
        }
      else
        {
          // The list's array, then one object per change.
          JsonNode *list = parse (lines (12));
          ASSERT_NE (list, nullptr);
          EXPECT_EQ (json_array_get_length (json_node_get_array (list)), 1u);
          json_node_unref (list);
          EXPECT_EQ (g_unlink (t.at ("sys/applications/a.desktop").c_str ()),
                     0);
          // A change is an object of its own behind the array, four lines long. A null file says
          // that the ID has no entry any more.
          EXPECT_EQ (lines (4), "{\n  \"id\" : \"a.desktop\",\n  \"file\" : "
                                "null\n}\n");
        }
      // The tool runs until it is stopped. The checks below want it ended by this very signal, so
      // a tool that had already exited or crashed would fail them.
      kill (pid, SIGTERM);
      int status = 0;
      EXPECT_EQ (waitpid (pid, &status, 0), pid);
      EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGTERM);
      close (out);
      g_spawn_close_pid (pid);
    }
}
} // namespace

// --validate: each problem where an editor jumps to it, the JSON object of
// each file, -q, and the statuses.
TEST_F (Inspector, ValidatePrintsEachProblemAtItsPlace)
{
  TempTree tree;
  std::string bad = tree.file ("apps/bad.desktop",
                               "[Desktop Entry]\nType=Application\nName=App\n"
                               "Exec=foo %u %f\nTerminal=1\n");
  std::string good =
      tree.file ("apps/good.desktop",
                 "[Desktop Entry]\nType=Application\nName=App\nExec=foo %u\n");
  // The good file adds nothing to the output, and the status is 1 because one of the files has an
  // error.
  Outcome text = inspect ({ "--validate", bad, good });
  EXPECT_EQ (text.status, 1);
  EXPECT_EQ (text.out, bad +
                           ":4:13: error: Exec: a second file field code "
                           "[exec-several-file-codes]\n" +
                           bad +
                           ":5:10: warning: the boolean \"1\" is deprecated: "
                           "true or false [deprecated-boolean]\n");
  EXPECT_EQ (text.err, "");

  // With -q the warning goes and the error stays, and so does the status.
  Outcome quiet = inspect ({ "--validate", "-q", bad });
  EXPECT_EQ (quiet.status, 1);
  EXPECT_EQ (quiet.out.find ("warning"), std::string::npos) << quiet.out;
  EXPECT_NE (quiet.out.find ("[exec-several-file-codes]"), std::string::npos);

  // A folder stands for its entries; one object per file.
  Outcome json = inspect ({ "--validate", "--json", tree.at ("apps") });
  EXPECT_EQ (json.status, 1);
  g_autoptr (JsonParser) parser = json_parser_new ();
  // The objects follow each other without an array around them, so the output as a whole is not
  // one JSON document. The first one ends where a closing brace is followed by an opening one at
  // the start of a line; the + 2 takes in that brace and its newline. Objects inside are indented
  // and do not match.
  std::string first = json.out.substr (0, json.out.find ("}\n{") + 2);
  ASSERT_TRUE (json_parser_load_from_data (parser, first.c_str (), -1, NULL))
      << json.out;
  JsonObject *object = json_node_get_object (json_parser_get_root (parser));
  EXPECT_STREQ (json_object_get_string_member (object, "file"), bad.c_str ());
  EXPECT_FALSE (json_object_get_boolean_member (object, "valid"));
  JsonArray *problems = json_object_get_array_member (object, "problems");
  ASSERT_EQ (json_array_get_length (problems), 2u);
  JsonObject *p = json_array_get_object_element (problems, 0);
  EXPECT_STREQ (json_object_get_string_member (p, "code"),
                "exec-several-file-codes");
  EXPECT_EQ (json_object_get_int_member (p, "line"), 4);
  EXPECT_EQ (json_object_get_int_member (p, "column"), 13);
  EXPECT_STREQ (json_object_get_string_member (p, "key"), "Exec");
  // Looked for in the whole output: the object of good.desktop is the second one, which is not
  // parsed here.
  EXPECT_NE (json.out.find ("\"valid\" : true"), std::string::npos);

  Outcome passed = inspect ({ "--validate", good });
  EXPECT_EQ (passed.status, 0);
  EXPECT_EQ (passed.out, "");
  Outcome piped =
      inspect ({ "--validate", "-" }, { .in = "[Desktop Entry]\n" });
  EXPECT_EQ (piped.status, 1);
  EXPECT_NE (piped.out.find ("standard input:1:1: error: "), std::string::npos)
      << piped.out;

  Outcome missing = inspect ({ "--validate", tree.at ("missing.desktop") });
  EXPECT_EQ (missing.status, 2);
  // A file that does not load is trouble and not a problem in the entry: status 2, and the same
  // line on standard error as in the other modes.
  EXPECT_EQ (missing.err, "tolvane-inspect: " + tree.at ("missing.desktop") +
                              ": No such file or directory\n");
  // Combinations that the command line refuses, even with a file that is valid: --validate
  // together with another mode, and -q without --validate.
  EXPECT_EQ (inspect ({ "--validate", "--argv", good }).status, 2);
  EXPECT_EQ (inspect ({ "-q", good }).status, 2);
}

// The validator's table through the tool: each row's code at its line and
// column, with its severity.
TEST_F (Inspector, ValidateTableGivesEachCodeAtItsPlace)
{
  TempTree tree;
  for (const Broken &b : validate_cases (TOLVANE_VALIDATE_CASES))
    {
      SCOPED_TRACE (b.name);
      // Each row gets a folder named after it, so rows may use the same file name. The name of the
      // file itself is part of the row and is kept as given.
      std::string path = tree.file (case_name (b.name) + "/" + b.file, b.text);
      Outcome got = inspect ({ "--validate", path });
      // Only errors change the status. A row that expects a warning must exit with 0 although it
      // prints a problem.
      EXPECT_EQ (got.status, b.severity == "error" ? 1 : 0) << got.err;
      std::string line = path + ":" + std::to_string (b.line) + ":" +
                         std::to_string (b.column) + ": " + b.severity + ": ";
      // Builds the start of the line, as in path:4:13: error: with the row's numbers, and looks
      // for it anywhere in the output, since a row's text may cause other problems too. The code
      // is then searched from that place on, so one printed before it does not count.
      size_t at = got.out.find (line);
      EXPECT_NE (at, std::string::npos) << got.out;
      if (at != std::string::npos)
        {
          EXPECT_NE (got.out.find ("[" + b.code + "]\n", at), std::string::npos)
              << got.out;
        }
    }
}
