// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The Exec line as argument vectors: one named case per rule and per
// error, each read leniently and strictly; the corpus's real lines; the
// preconditions. The Exec lines are written as in a file, so that their
// string escapes are GKeyFile's to apply.
#include "corpus.h"
#include "support.h"

#include "tolvane-launcher.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace
{
using Commands = std::vector<Strv>;

// What a call gives: its commands, or an error's code and column.
struct Outcome
{
  Commands commands;
  int code = -1;
  unsigned column = 0;
};

Outcome
gives (Commands commands)
{
  return { std::move (commands) };
}

Outcome
fails (TolvaneExecError code, unsigned column)
{
  return { {}, code, column };
}

bool
operator== (const Outcome &a, const Outcome &b)
{
  return a.commands == b.commands && a.code == b.code && a.column == b.column;
}

void
PrintTo (const Outcome &o, std::ostream *os)
{
  if (o.code >= 0)
    {
      *os << "error " << o.code << " at column " << o.column;
      return;
    }
  for (const Strv &command : o.commands)
    {
      *os << "{";
      for (const std::string &arg : command)
        *os << " <" << arg << ">";
      *os << " }";
    }
}

struct ExecCase
{
  const char *name;
  // The Exec line as the file writes it, after "Exec=".
  std::string exec;
  Strv targets;
  Outcome lenient;
  // What strict mode gives, when it is not the lenient answer.
  std::optional<Outcome> strict = std::nullopt;
  // More lines of the "Desktop Entry" group.
  std::string lines = "Name=App\nIcon=tolvane-app\n";
  // The group whose Exec is read; NULL for "Desktop Entry".
  const char *group = NULL;
  // The entry's Type, none when empty; what comes before "[Desktop
  // Entry]"; the Actions an action's entry lists.
  std::string type = "Application";
  std::string before = "";
  std::string actions = "new;";
  friend void PrintTo (const ExecCase &c, std::ostream *os) { *os << c.name; }
};

const char *const kPath = "/apps/tolvane-app.desktop";

// Takes ownership of tolvane_entry_exec_argv ()'s answer and frees it.
Commands
take_commands (gchar ***commands)
{
  Commands out;
  for (gchar ***c = commands; c != NULL && *c != NULL; c++)
    out.push_back (*take (g_strdupv (*c)));
  tolvane_exec_argv_free (commands);
  return out;
}

// The errors about the entry, not its line, name no column.
bool
names_a_column (int code)
{
  return code != TOLVANE_EXEC_ERROR_NO_EXEC &&
         code != TOLVANE_EXEC_ERROR_NOT_AN_APPLICATION &&
         code != TOLVANE_EXEC_ERROR_UNLISTED_ACTION;
}

// Calls the function and describes what it gave. A message about the line
// must end with the column it names.
Outcome
run (GCorvelEntry *entry, const char *group, const Strv &targets,
     TolvaneExecFlags flags, const char *path = kPath)
{
  std::vector<const char *> uris;
  for (const std::string &t : targets)
    uris.push_back (t.c_str ());
  uris.push_back (NULL);
  g_autoptr (GError) error = NULL;
  gchar ***commands = tolvane_entry_exec_argv (
      entry, group, targets.empty () ? NULL : uris.data (), path, flags,
      &error);
  Outcome out;
  if (commands == NULL)
    {
      EXPECT_NE (error, nullptr);
      if (error == NULL)
        return out;
      EXPECT_EQ (error->domain, TOLVANE_EXEC_ERROR);
      out.code = error->code;
      if (!names_a_column (error->code))
        {
          EXPECT_EQ (strstr (error->message, " at column "), nullptr);
          return out;
        }
      const char *at = strstr (error->message, " at column ");
      EXPECT_NE (at, nullptr) << error->message;
      if (at != NULL)
        out.column = strtoul (at + strlen (" at column "), NULL, 10);
      return out;
    }
  EXPECT_EQ (error, nullptr);
  return gives (take_commands (commands));
}

std::string
entry_text (const ExecCase &c)
{
  std::string text = c.before + "[Desktop Entry]\n" +
                     (c.type.empty () ? "" : "Type=" + c.type + "\n") + c.lines;
  if (c.group == NULL)
    return text + "Exec=" + c.exec + "\n";
  return text + "Exec=tolvane-app\nActions=" + c.actions + "\n\n[" + c.group +
         "]\nName=Action\nExec=" + c.exec + "\n";
}

const std::string kA = "file:///tmp/a";
const std::string kB = "file:///tmp/b";
const std::string kSpaced = "file:///tmp/a%20b";
const std::string kWeb = "https://example.org/x";

using E = TolvaneExecError;
const E kQuote = TOLVANE_EXEC_ERROR_UNTERMINATED_QUOTE;
const E kEmpty = TOLVANE_EXEC_ERROR_EMPTY;
const E kInQuotes = TOLVANE_EXEC_ERROR_FIELD_CODE_IN_QUOTES;
const E kUnknown = TOLVANE_EXEC_ERROR_UNKNOWN_FIELD_CODE;
const E kReserved = TOLVANE_EXEC_ERROR_RESERVED_CHARACTER;
const E kSeveral = TOLVANE_EXEC_ERROR_SEVERAL_FILE_CODES;
const E kNotAlone = TOLVANE_EXEC_ERROR_LIST_CODE_NOT_ALONE;
const E kEquals = TOLVANE_EXEC_ERROR_EQUALS_IN_PROGRAM;
const E kTooLong = TOLVANE_EXEC_ERROR_TOO_LONG;
const E kNotApp = TOLVANE_EXEC_ERROR_NOT_AN_APPLICATION;
const E kUnlisted = TOLVANE_EXEC_ERROR_UNLISTED_ACTION;

// What the kernel takes for one command's arguments, as the library reads
// it: ARG_MAX, and never more than Linux's 6 MiB.
size_t
arguments_max ()
{
  long max = sysconf (_SC_ARG_MAX);
  const size_t cap = 6 << 20;
  return max > 0 && (unsigned long) max < cap ? (size_t) max : cap;
}

std::vector<ExecCase>
exec_cases ()
{
  std::vector<ExecCase> cases = {
    // ---- Quoting ----
    { "plain arguments", "app -a b", {}, gives ({ { "app", "-a", "b" } }) },
    { "runs of spaces", "app  a   b", {}, gives ({ { "app", "a", "b" } }) },
    { "string escape", R"(app\sa)", {}, gives ({ { "app", "a" } }) },
    { "double quotes",
      R"(app "a b" c)",
      {},
      gives ({ { "app", "a b", "c" } }) },
    { "quote inside an argument",
      R"(app --name="A B"x)",
      {},
      gives ({ { "app", "--name=A Bx" } }) },
    { "empty quoted argument",
      R"(app "" b)",
      {},
      gives ({ { "app", "", "b" } }) },
    { "reserved characters quoted",
      R"(app "a;b|c>d<e~f&g*h?i#j(k)l'm\tn")",
      {},
      gives ({ { "app", "a;b|c>d<e~f&g*h?i#j(k)l'm\tn" } }) },
    // The file doubles each backslash, the quotes double it again.
    { "escapes inside quotes",
      R"(app "\\"q\\" \\$HOME \\`x\\`")",
      {},
      gives ({ { "app", "\"q\" $HOME `x`" } }) },
    { "four backslashes",
      R"(app "a\\\\b")",
      {},
      gives ({ { "app", "a\\b" } }) },
    { "escapes applied once",
      R"(app "a\\\\nb")",
      {},
      gives ({ { "app", "a\\nb" } }) },

    // ---- Field codes ----
    { "f one command per target",
      "app %f",
      { kA, kB },
      gives ({ { "app", "/tmp/a" }, { "app", "/tmp/b" } }) },
    { "f without a target", "app %f", {}, gives ({ { "app" } }) },
    { "f inside an argument",
      "app --file=%f",
      { kA },
      gives ({ { "app", "--file=/tmp/a" } }) },
    { "f file URI to path",
      "app %f",
      { kSpaced },
      gives ({ { "app", "/tmp/a b" } }) },
    { "f without the fragment",
      "app %f",
      { kA + "#top" },
      gives ({ { "app", "/tmp/a" } }) },
    { "f local path",
      "app %f",
      { "/tmp/x y" },
      gives ({ { "app", "/tmp/x y" } }) },
    { "f leaves out what is not local",
      "app %f",
      { kWeb, kA },
      gives ({ { "app" }, { "app", "/tmp/a" } }) },
    { "F all targets",
      "app %F",
      { kA, kWeb, kSpaced },
      gives ({ { "app", "/tmp/a", "/tmp/a b" } }) },
    { "F without a target", "app %F x", {}, gives ({ { "app", "x" } }) },
    { "u one command per target",
      "app %u",
      { kSpaced, kWeb },
      gives ({ { "app", kSpaced }, { "app", kWeb } }) },
    { "U all targets unchanged",
      "app %U",
      { kSpaced, kWeb, "/tmp/p" },
      gives ({ { "app", kSpaced, kWeb, "/tmp/p" } }) },
    { "U without a target", "app %U", {}, gives ({ { "app" } }) },
    { "i", "app %i", {}, gives ({ { "app", "--icon", "tolvane-app" } }) },
    { "i without Icon", "app %i", {}, gives ({ { "app" } }), {}, "Name=App\n" },
    { "i with empty Icon",
      "app %i",
      {},
      gives ({ { "app" } }),
      {},
      "Name=App\nIcon=\n" },
    { "c", "app %c", {}, gives ({ { "app", "App" } }) },
    { "c quotes the name",
      "app %c",
      {},
      gives ({ { "app", "A \"B\" 'C' $D" } }),
      {},
      "Name=A \"B\" 'C' $D\n" },
    { "c without Name", "app %c", {}, gives ({ { "app" } }), {}, "" },
    { "k", "app %k", {}, gives ({ { "app", kPath } }) },
    { "percent", "app 100%%", {}, gives ({ { "app", "100%" } }) },
    { "percent inside quotes",
      R"(app "100%% sure")",
      {},
      gives ({ { "app", "100% sure" } }) },
    { "deprecated codes removed",
      "app %d %D %n %N %v %m x",
      { kA },
      gives ({ { "app", "x" } }) },
    { "no file code takes no targets",
      "app --new",
      { kA, kB },
      gives ({ { "app", "--new" } }) },
    { "action",
      "app --new %c %i %f",
      { kA },
      gives ({ { "app", "--new", "App", "--icon", "tolvane-app", "/tmp/a" } }),
      {},
      "Name=App\nIcon=tolvane-app\n",
      "Desktop Action new" },

    // ---- Errors in both modes ----
    { "unterminated double quote", R"(app "a b)", {}, fails (kQuote, 5) },
    { "unterminated quote after an escape",
      R"(app "a\\")",
      {},
      fails (kQuote, 5) },
    { "empty line", "", {}, fails (kEmpty, 1) },
    { "only spaces", R"(\s\s)", {}, fails (kEmpty, 1) },
    { "only a field code that gives nothing", "%f", {}, fails (kEmpty, 1) },
    { "empty program name", R"("" a)", {}, fails (kEmpty, 1) },

    // ---- Departures: GIO's reading, or strict's error ----
    { "single quotes",
      "app 'a b'",
      {},
      gives ({ { "app", "a b" } }),
      fails (kReserved, 5) },
    { "unterminated single quote",
      "app 'a",
      {},
      fails (kQuote, 5),
      fails (kReserved, 5) },
    { "backslash outside quotes",
      R"(app a\\ b)",
      {},
      gives ({ { "app", "a b" } }),
      fails (kReserved, 6) },
    { "backslash ending the line",
      R"(app a\\)",
      {},
      fails (kQuote, 6),
      fails (kReserved, 6) },
    { "backslash and newline",
      R"(app a\\\nb)",
      {},
      gives ({ { "app", "ab" } }),
      fails (kReserved, 6) },
    { "tab",
      R"(app\ta)",
      {},
      gives ({ { "app", "a" } }),
      fails (kReserved, 4) },
    { "newline",
      R"(app\na)",
      {},
      gives ({ { "app", "a" } }),
      fails (kReserved, 4) },
    { "comment",
      "app a #b c",
      {},
      gives ({ { "app", "a" } }),
      fails (kReserved, 7) },
    { "hash inside a word",
      "app a#b",
      {},
      gives ({ { "app", "a#b" } }),
      fails (kReserved, 6) },
    // The newline goes with the comment, and the argument goes on.
    { "comment in an argument",
      R"(app a\\ #x\nb)",
      {},
      gives ({ { "app", "a b" } }),
      fails (kReserved, 6) },
    { "comment ending the line",
      "app #",
      {},
      gives ({ { "app" } }),
      fails (kReserved, 5) },
    { "backslash in quotes escaping nothing",
      R"(app "a\\qb")",
      {},
      gives ({ { "app", "a\\qb" } }),
      fails (kReserved, 7) },
    { "dollar in quotes",
      R"(app "$HOME")",
      {},
      gives ({ { "app", "$HOME" } }),
      fails (kReserved, 6) },
    { "backtick in quotes",
      R"(app "`x`")",
      {},
      gives ({ { "app", "`x`" } }),
      fails (kReserved, 6) },
    // GIO's reading: the value in single quotes, inside the double ones.
    { "field code inside quotes",
      R"(sh -c "app %f")",
      { kSpaced },
      gives ({ { "sh", "-c", "app '/tmp/a b'" } }),
      fails (kInQuotes, 12) },
    { "field code inside quotes without a target",
      R"(sh -c "app %f")",
      {},
      gives ({ { "sh", "-c", "app " } }),
      fails (kInQuotes, 12) },
    { "unknown field code",
      "app %x y",
      {},
      gives ({ { "app", "y" } }),
      fails (kUnknown, 5) },
    { "percent ending the line",
      "app 100%",
      {},
      gives ({ { "app", "100%" } }),
      fails (kUnknown, 8) },
    // Columns count characters, not bytes.
    { "unknown code after a wide character",
      "app \xc3\xa9 %\xc3\xa9x",
      {},
      gives ({ { "app", "\xc3\xa9", "x" } }),
      fails (kUnknown, 7) },
    { "f and u",
      "app %f %u",
      { kA, kB },
      gives ({ { "app", "/tmp/a", kB } }),
      fails (kSeveral, 8) },
    { "f twice",
      "app %f %f",
      { kA, kB, kSpaced },
      gives ({ { "app", "/tmp/a", "/tmp/b" }, { "app", "/tmp/a b" } }),
      fails (kSeveral, 8) },
    { "F after text",
      "app --files=%F",
      { kA, kB },
      gives ({ { "app", "--files=/tmp/a", "/tmp/b" } }),
      fails (kNotAlone, 13) },
    { "U before text",
      "app %Ux",
      { kA, kB },
      gives ({ { "app", kA, kB + "x" } }),
      fails (kNotAlone, 5) },
    { "U before a percent",
      "app %U%%",
      { kA },
      gives ({ { "app", kA + "%" } }),
      fails (kNotAlone, 5) },
    { "equals in the program",
      "A=1 app",
      {},
      gives ({ { "A=1", "app" } }),
      fails (kEquals, 2) },
    { "equals in a quoted program",
      R"("A=1" app)",
      {},
      gives ({ { "A=1", "app" } }),
      fails (kEquals, 3) },
    { "equals after the program",
      "env A=1 app",
      {},
      gives ({ { "env", "A=1", "app" } }) },

    // ---- A value is one argument, or one word of the text it is in ----
    // The shell of sh -c reads the value back whole; GIO's quotes would
    // end at its quote and run id.
    { "value in single quotes",
      "sh -c 'app %f'",
      { "/tmp/x';id;'" },
      gives ({ { "sh", "-c", R"(app '/tmp/x'\'';id;'\''')" } }),
      fails (kReserved, 7) },
    { "value in double quotes",
      R"(app "%f")",
      { R"(a" --output=/etc/passwd "b)" },
      gives ({ { "app", R"('a" --output=/etc/passwd "b')" } }),
      fails (kInQuotes, 6) },
    { "value with a quote outside quotes",
      "app %f",
      { R"(a" --output=/etc/passwd "b)" },
      gives ({ { "app", R"(a" --output=/etc/passwd "b)" } }) },
    // No "--" is put before it: which targets are options is the caller's
    // choice.
    { "target with a leading dash",
      "app %U",
      { "--output=/etc/passwd" },
      gives ({ { "app", "--output=/etc/passwd" } }) },
    { "hash after a value",
      "app %f#x",
      {},
      gives ({ { "app", "#x" } }),
      fails (kReserved, 7) },
    { "backslash before a code",
      R"(app \\%f x)",
      { kA },
      gives ({ { "app", "/tmp/a", "x" } }),
      fails (kReserved, 5) },
    { "empty targets dropped",
      "app %f",
      { "", kA, "" },
      gives ({ { "app", "/tmp/a" } }) },
    { "only an empty target", "app %U", { "" }, gives ({ { "app" } }) },

    // ---- A line GIO cannot split before expanding it ----
    { "percent before a double quote",
      R"(rec %")",
      {},
      fails (kQuote, 6),
      fails (kUnknown, 5) },
    { "percent before a single quote",
      "rec %' x",
      {},
      fails (kQuote, 6),
      fails (kUnknown, 5) },
    { "percent before a backslash ending the line",
      R"(rec %\\)",
      {},
      fails (kQuote, 6),
      fails (kUnknown, 5) },

    // ---- Entries and groups that get no command ----
    { "unlisted action",
      "app --new",
      {},
      fails (kUnlisted, 0),
      {},
      "Name=App\n",
      "Desktop Action new",
      "Application",
      "",
      "other;" },
    { "no Actions at all",
      "app --new",
      {},
      fails (kUnlisted, 0),
      {},
      "Name=App\n",
      "Desktop Action new",
      "Application",
      "",
      "" },
    { "listed among others",
      "app --new",
      {},
      gives ({ { "app", "--new" } }),
      {},
      "Name=App\n",
      "Desktop Action new",
      "Application",
      "",
      "other;new;" },
    { "Type Link", "app", {}, fails (kNotApp, 0), {}, "", NULL, "Link" },
    { "Type in lower case",
      "app",
      {},
      fails (kNotApp, 0),
      {},
      "",
      NULL,
      "application" },
    { "no Type", "app", {}, fails (kNotApp, 0), {}, "", NULL, "" },
    { "a group before Desktop Entry",
      "app",
      {},
      fails (kNotApp, 0),
      {},
      "",
      NULL,
      "Application",
      "[X-First]\nA=b\n\n" },
  };
  // ---- The kernel's limits: 128 KiB an argument, ARG_MAX in all ----
  const std::string longest (128 * 1024 - 1, 'n');
  cases.push_back ({ "argument of 131071 bytes",
                     "app %c",
                     {},
                     gives ({ { "app", longest } }),
                     {},
                     "Name=" + longest + "\n" });
  cases.push_back ({ "argument of 131072 bytes",
                     "app %cx",
                     {},
                     fails (kTooLong, 7),
                     {},
                     "Name=" + longest + "\n" });
  cases.push_back ({ "line's own argument too long",
                     "app " + longest + "x",
                     {},
                     fails (kTooLong, 5) });
  // A 64 KiB Name 20,000 times: refused before a byte of it is copied.
  const std::string name (64 * 1024, 'n');
  std::string joined = "app ", apart = "app";
  for (int i = 0; i < 20000; i++)
    {
      joined += "%c";
      apart += " %c";
    }
  cases.push_back ({ "c 20000 times in one argument",
                     joined,
                     {},
                     fails (kTooLong, 7),
                     {},
                     "Name=" + name + "\n" });
  // Each argument takes its bytes, its NUL and its pointer: "app" 12, each
  // Name 65545; the one that passes stands at column 5 + 3 (k - 1).
  size_t k = 1;
  while (12 + k * (name.size () + 1 + sizeof (char *)) <= arguments_max ())
    k++;
  // Empty arguments take their NUL and pointer too: "" stands at column
  // 5 + 3 (k - 1), and its argument ends at the space after it.
  size_t empties = 1;
  while (12 + empties * (1 + sizeof (char *)) <= arguments_max ())
    empties++;
  std::string empty_args = "app";
  for (size_t i = 0; i < empties + 5; i++)
    empty_args += R"( "")";
  cases.push_back ({ "empty arguments past ARG_MAX",
                     empty_args,
                     {},
                     fails (kTooLong, 7 + 3 * (unsigned) (empties - 1)) });
  cases.push_back ({ "c 20000 times past ARG_MAX",
                     apart,
                     {},
                     fails (kTooLong, 5 + 3 * (unsigned) (k - 1)),
                     {},
                     "Name=" + name + "\n" });

  // Each reserved character that means nothing to GIO's reading.
  static const std::pair<const char *, const char *> kPlain[] = {
    { ">", "greater" }, { "<", "less" },      { "~", "tilde" },
    { "|", "bar" },     { "&", "ampersand" }, { ";", "semicolon" },
    { "$", "dollar" },  { "*", "asterisk" },  { "?", "question mark" },
    { "(", "opening" }, { ")", "closing" },   { "`", "backtick" },
  };
  for (const auto &[c, name] : kPlain)
    cases.push_back ({ name,
                       std::string ("app a") + c + "b",
                       {},
                       gives ({ { "app", std::string ("a") + c + "b" } }),
                       fails (kReserved, 6) });
  return cases;
}

class Exec : public LogTest, public ::testing::WithParamInterface<ExecCase>
{
};

TEST_P (Exec, LenientAndStrict)
{
  const ExecCase &c = GetParam ();
  EntryPtr entry = entry_from (entry_text (c));
  ASSERT_NE (entry, nullptr);
  EXPECT_EQ (run (entry.get (), c.group, c.targets, TOLVANE_EXEC_NONE),
             c.lenient)
      << "lenient";
  EXPECT_EQ (run (entry.get (), c.group, c.targets, TOLVANE_EXEC_STRICT),
             c.strict.value_or (c.lenient))
      << "strict";
}

INSTANTIATE_TEST_SUITE_P (Launcher, Exec, ::testing::ValuesIn (exec_cases ()),
                          CaseName ());

// ---- Hostile values ----
// Each value, as a target, a Name, an Icon or the entry's path, comes out
// whole wherever its field code stands: as an argument (or the end of one)
// outside quotes, and inside the quotes of sh -c as one word of the shell
// text, which the shell reads back as it was and never runs. "MARK" is a
// file the test's tree would hold if a shell ran what a value says.
struct Hostile
{
  const char *name;
  const char *value;
  // What %f and %F give for it, when that is not the value itself.
  const char *local = nullptr;
  friend void PrintTo (const Hostile &h, std::ostream *os) { *os << h.name; }
};

const Hostile kHostile[] = {
  { "single quote", "/tmp/it's';touch MARK;'" },
  { "double quote", R"(a" --output=/etc/passwd "b)" },
  { "semicolon", "/tmp/x;touch MARK" },
  { "command substitution", "/tmp/$(touch MARK)" },
  { "newline", "/tmp/x\ntouch MARK" },
  { "backquote", "/tmp/`touch MARK`" },
  { "backslash", R"(/tmp/a\';touch MARK;\')" },
  { "leading dash", "--output=/etc/passwd" },
  { "spaces", " /tmp/a  b c " },
  { "file URI", "file:///tmp/x%27%3Btouch%20MARK%3B%27",
    "/tmp/x';touch MARK;'" },
};

// Where the field code stands.
struct Place
{
  const char *name;
  const char *exec; // "X" for the code's letter
  bool quoted;
  friend void PrintTo (const Place &p, std::ostream *os) { *os << p.name; }
};

const Place kPlaces[] = {
  { "alone", "app %X", false },
  { "joined", "app --to=%X", false },
  { "double quotes", "sh -c \"true %X\"", true },
  { "single quotes", "sh -c 'true %X'", true },
};

using HostileCase = std::tuple<char, Place, Hostile>;

// @text as a key file writes it: the escapes GKeyFile undoes.
std::string
key_file_escaped (const std::string &text)
{
  std::string out;
  for (char c : text)
    out += c == '\\'   ? "\\\\"
           : c == '\n' ? "\\n"
           : c == ' '  ? "\\s"
                       : std::string (1, c);
  return out;
}

std::string
replaced (std::string text, const std::string &from, const std::string &to)
{
  for (size_t at = 0; (at = text.find (from, at)) != std::string::npos;
       at += to.size ())
    text.replace (at, from.size (), to);
  return text;
}

class HostileValue : public LogTest,
                     public ::testing::WithParamInterface<HostileCase>
{
protected:
  TempTree tree;
};

TEST_P (HostileValue, ComesOutWhole)
{
  auto [code, place, hostile] = GetParam ();
  std::string mark = tree.at ("MARK");
  std::string value = replaced (hostile.value, "MARK", mark);
  std::string local =
      hostile.local != nullptr ? replaced (hostile.local, "MARK", mark) : value;
  bool list = code == 'F' || code == 'U';
  std::string got_value = code == 'f' || code == 'F' ? local : value;
  Strv targets, words;
  const char *path = kPath;
  std::string lines = "Name=App\nIcon=tolvane-app\n";
  switch (code)
    {
    case 'c':
      lines = "Name=" + key_file_escaped (got_value) + "\n";
      break;
    case 'i':
      lines = "Icon=" + key_file_escaped (got_value) + "\n";
      words.push_back ("--icon");
      break;
    case 'k':
      path = got_value.c_str ();
      break;
    default:
      targets = { value };
      if (list)
        targets.push_back (value);
    }
  words.push_back (got_value);
  if (list)
    words.push_back (got_value);

  std::string exec = replaced (place.exec, "X", std::string (1, code));
  EntryPtr entry = entry_from ("[Desktop Entry]\nType=Application\n" + lines +
                               "Exec=" + key_file_escaped (exec) + "\n");
  ASSERT_NE (entry, nullptr);
  Outcome lenient = run (entry.get (), NULL, targets, TOLVANE_EXEC_NONE, path);
  Outcome strict = run (entry.get (), NULL, targets, TOLVANE_EXEC_STRICT, path);
  ASSERT_EQ (lenient.commands.size (), 1u) << "error " << lenient.code;
  const Strv &argv = lenient.commands[0];
  if (!place.quoted)
    {
      Strv want = { "app" };
      want.insert (want.end (), words.begin (), words.end ());
      bool joined = strstr (place.exec, "--to=") != NULL;
      if (joined)
        want[1] = "--to=" + want[1];
      EXPECT_EQ (argv, want);
      if (joined && list)
        EXPECT_EQ (strict.code, kNotAlone) << "strict";
      else
        EXPECT_EQ (strict, lenient) << "strict";
      return;
    }
  EXPECT_EQ (strict.code, place.exec[6] == '"' ? kInQuotes : kReserved)
      << "strict";
  ASSERT_EQ (argv.size (), 3u);
  EXPECT_EQ (argv[0], "sh");
  EXPECT_EQ (argv[1], "-c");
  Strv want = { "true" };
  want.insert (want.end (), words.begin (), words.end ());
  gchar **shell = NULL;
  ASSERT_TRUE (g_shell_parse_argv (argv[2].c_str (), NULL, &shell, NULL))
      << escaped (argv[2]);
  EXPECT_EQ (take (shell), want) << escaped (argv[2]);
  // And the shell itself runs nothing the value says.
  std::vector<const char *> spawn;
  for (const std::string &arg : argv)
    spawn.push_back (arg.c_str ());
  spawn.push_back (NULL);
  gint status = -1;
  g_autoptr (GError) error = NULL;
  ASSERT_TRUE (g_spawn_sync (
      tree.path ().c_str (), const_cast<gchar **> (spawn.data ()), NULL,
      G_SPAWN_SEARCH_PATH, NULL, NULL, NULL, NULL, &status, &error))
      << error->message;
  EXPECT_TRUE (g_spawn_check_exit_status (status, NULL));
  EXPECT_FALSE (g_file_test (mark.c_str (), G_FILE_TEST_EXISTS))
      << "the shell ran " << escaped (argv[2]);
}

// f_alone_semicolon; F_list_... for the list codes, which gtest would not
// tell from f and u otherwise.
std::string
hostile_name (const ::testing::TestParamInfo<HostileCase> &info)
{
  auto [code, place, hostile] = info.param;
  return case_name (std::string (1, code) + (code < 'a' ? " list" : "") + " " +
                    place.name + " " + hostile.name);
}

INSTANTIATE_TEST_SUITE_P (
    Launcher, HostileValue,
    ::testing::Combine (::testing::Values ('f', 'F', 'u', 'U', 'c', 'i', 'k'),
                        ::testing::ValuesIn (kPlaces),
                        ::testing::ValuesIn (kHostile)),
    hostile_name);

class ExecErrors : public LogTest
{
};

TEST_F (ExecErrors, NoExecInTheGroup)
{
  EntryPtr entry = entry_from ("[Desktop Entry]\nName=App\n\n"
                               "[Desktop Action new]\nName=New\n");
  for (const char *group :
       { (const char *) NULL, "Desktop Action new", "Desktop Action gone" })
    {
      SCOPED_TRACE (group != NULL ? group : "NULL");
      g_autoptr (GError) error = NULL;
      EXPECT_EQ (tolvane_entry_exec_argv (entry.get (), group, NULL, NULL,
                                          TOLVANE_EXEC_NONE, &error),
                 nullptr);
      EXPECT_TRUE (g_error_matches (error, TOLVANE_EXEC_ERROR,
                                    TOLVANE_EXEC_ERROR_NO_EXEC));
    }
}

// A whole message, and the domain's name, as a caller sees them.
TEST_F (ExecErrors, MessageNamesTheProblemAndItsColumn)
{
  EntryPtr entry =
      entry_from ("[Desktop Entry]\nType=Application\nExec=app \"open\n");
  g_autoptr (GError) error = NULL;
  EXPECT_EQ (tolvane_entry_exec_argv (entry.get (), NULL, NULL, NULL,
                                      TOLVANE_EXEC_NONE, &error),
             nullptr);
  ASSERT_NE (error, nullptr);
  EXPECT_STREQ (error->message, "a quote that is not closed at column 5");
  EXPECT_EQ (TOLVANE_EXEC_ERROR,
             g_quark_from_static_string ("tolvane-exec-error-quark"));
}

TEST_F (ExecErrors, Preconditions)
{
  EXPECT_EQ (
      tolvane_entry_exec_argv (NULL, NULL, NULL, NULL, TOLVANE_EXEC_NONE, NULL),
      nullptr);
  expect_one_log (G_LOG_LEVEL_CRITICAL,
                  assertion ("tolvane_entry_exec_argv", "entry != NULL"));

  EntryPtr entry = entry_from ("[Desktop Entry]\nExec=app\n");
  GError *set = g_error_new_literal (G_FILE_ERROR, G_FILE_ERROR_NOENT, "x");
  EXPECT_EQ (tolvane_entry_exec_argv (entry.get (), NULL, NULL, NULL,
                                      TOLVANE_EXEC_NONE, &set),
             nullptr);
  expect_one_log (
      G_LOG_LEVEL_CRITICAL,
      assertion ("tolvane_entry_exec_argv", "error == NULL || *error == NULL"));
  g_error_free (set);

  tolvane_exec_argv_free (NULL);
}

// %c reads Name in the process's language, as the core's lookup does.
TEST_F (ExecErrors, NameInTheProcessLanguage)
{
  ScopedEnv language ("LANGUAGE", "de");
  EntryPtr entry = entry_from (
      "[Desktop Entry]\nType=Application\nName=App\nName[de]=Anwendung\n"
      "Exec=app %c\n");
  gchar ***commands = tolvane_entry_exec_argv (entry.get (), NULL, NULL, NULL,
                                               TOLVANE_EXEC_STRICT, NULL);
  ASSERT_NE (commands, nullptr);
  EXPECT_EQ (take (g_strdupv (commands[0])), Strv ({ "app", "Anwendung" }));
  tolvane_exec_argv_free (commands);
}

// Real lines: strict mode only ever adds errors to lenient answers, and
// each group's line is read. The departures, and the lines of entries that
// get no command in either mode, are counted for the reference's figures.
TEST_F (ExecErrors, CorpusStrictAgreesWithLenient)
{
  std::vector<std::string> files = corpus_files ();
  if (files.empty ())
    GTEST_SKIP () << "no desktop entries; set TOLVANE_CORPUS";
  unsigned lines = 0, departures = 0, refused = 0;
  const char *const targets[] = { "file:///tmp/a", "https://example.org/",
                                  NULL };
  for (const std::string &path : files)
    {
      GCorvelEntry *entry =
          tolvane_entry_load (path.c_str (), G_KEY_FILE_NONE, NULL);
      if (entry == NULL)
        continue;
      g_auto (GStrv) groups = g_corvel_entry_groups (entry, NULL);
      for (gchar **group = groups; *group != NULL; group++)
        {
          if (!g_corvel_entry_contains (entry, *group, "Exec"))
            continue;
          SCOPED_TRACE (path + " [" + *group + "]");
          lines++;
          g_autoptr (GError) error = NULL;
          gchar ***lenient = tolvane_entry_exec_argv (
              entry, *group, targets, path.c_str (), TOLVANE_EXEC_NONE, NULL);
          gchar ***strict =
              tolvane_entry_exec_argv (entry, *group, targets, path.c_str (),
                                       TOLVANE_EXEC_STRICT, &error);
          if (strict == NULL && lenient == NULL)
            {
              refused++;
              printf ("%s [%s]: %s in both modes\n", path.c_str (), *group,
                      error->message);
              continue;
            }
          if (strict == NULL)
            {
              departures++;
              printf ("%s [%s]: %s\n", path.c_str (), *group, error->message);
              tolvane_exec_argv_free (lenient);
              continue;
            }
          EXPECT_NE (lenient, nullptr);
          EXPECT_EQ (take_commands (strict), take_commands (lenient));
        }
      g_corvel_entry_unref (entry);
    }
  printf ("%zu files, %u Exec lines, %u that both modes refuse, %u that "
          "strict mode refuses\n",
          files.size (), lines, refused, departures);
}
} // namespace
