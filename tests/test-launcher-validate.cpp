// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The validator: one broken entry per rule, each giving its code at its
// line and column; good entries passing; every corpus file that passes
// loading; and the same files and entries given to desktop-file-validate,
// where each disagreement is named with the rule that decides it.
#include "support.h"

#include "corpus.h"
#include "tolvane-launcher.h"

#include <map>
#include <set>

namespace
{
struct Found
{
  TolvaneProblemSeverity severity;
  unsigned line, column;
  std::string code, group, key;
};

std::vector<Found>
problems_of (const std::string &text, TolvaneValidateFlags flags,
             gboolean *passed)
{
  std::vector<Found> found;
  *passed = tolvane_validate_data (
      text.data (), text.size (), flags,
      [] (const TolvaneProblem *p, gpointer data) {
        static_cast<std::vector<Found> *> (data)->push_back (
            { p->severity, p->line, p->column, p->code,
              p->group != NULL ? p->group : "", p->key != NULL ? p->key : "" });
      },
      &found, NULL);
  return found;
}

bool
has_error (const std::vector<Found> &found)
{
  for (const Found &f : found)
    if (f.severity == TOLVANE_PROBLEM_ERROR)
      return true;
  return false;
}

std::string
describe (const std::vector<Found> &found)
{
  std::string out;
  for (const Found &f : found)
    out += std::to_string (f.line) + ":" + std::to_string (f.column) + " " +
           std::to_string (f.severity) + " " + f.code + "\n";
  return out;
}

const TolvaneProblemSeverity E = TOLVANE_PROBLEM_ERROR;
const TolvaneProblemSeverity W = TOLVANE_PROBLEM_WARNING;
const TolvaneProblemSeverity H = TOLVANE_PROBLEM_HINT;

// Four lines: the Exec line is line 4, what a row adds starts at line 5.
const std::string kApp = "[Desktop Entry]\nType=Application\nName=App\n"
                         "Exec=app\n";
const std::string kNoExec = "[Desktop Entry]\nType=Application\nName=App\n";

struct Broken
{
  const char *name;
  std::string text;
  const char *code;
  TolvaneProblemSeverity severity;
  unsigned line, column;
  // The other codes of the entry besides hints, comma-separated.
  const char *also = "";
  // Why desktop-file-validate judges the entry otherwise (an error here
  // that it passes, or the reverse), or nullptr where the two agree.
  const char *differs = nullptr;
  // The file's name for the rules that read it.
  const char *file = "org.example.App.desktop";
  friend void PrintTo (const Broken &b, std::ostream *os) { *os << b.name; }
};

std::vector<Broken>
broken_entries ()
{
  return {
    // The text
    { "not UTF-8", kApp + "Comment=a\xff b\n", "invalid-utf8", E, 5, 10 },
    { "carriage return",
      "[Desktop Entry]\r\nType=Application\nName=App\n"
      "Exec=app\n",
      "carriage-return", E, 1, 16 },
    { "NUL byte", kApp + std::string ("Comment=a\0b\n", 12), "nul-byte", E, 5,
      10, "", "a NUL byte, past which GKeyFile reads no line" },
    { "group header not closed", kApp + "[Desktop Action a\n",
      "invalid-group-header", E, 5, 1 },
    { "text after a group header", kApp + "[X-Foo] x\n", "invalid-group-header",
      E, 5, 9 },
    { "empty group name", kApp + "[]\n", "invalid-group-name", E, 5, 2 },
    { "control character in a group name", kApp + "[X-\x01]\n",
      "invalid-group-name", E, 5, 2 },
    { "group twice", kApp + "[Desktop Entry]\n", "duplicate-group", E, 5, 1 },
    { "key twice", kApp + "Name=Other\n", "duplicate-key", E, 5, 1 },
    { "key twice across a repeated group",
      kApp + "[X-Foo]\n[Desktop Entry]\nName=B\n", "duplicate-key", E, 7, 1,
      "duplicate-group" },
    { "key before any group", "Name=x\n" + kApp, "key-before-group", E, 1, 1 },
    { "key after a comment before any group",
      "# about\nType=Application\n" + kApp, "key-before-group", E, 2, 1 },
    { "line without equals", kApp + "just words\n", "invalid-line", E, 5, 1 },
    { "empty key", kApp + "=value\n", "invalid-line", E, 5, 1 },
    { "space in a key name", kApp + "Foo Bar=1\n", "invalid-key-name", E, 5,
      1 },
    { "underscore in a key name", kApp + "X_Foo=1\n", "invalid-key-name", E, 5,
      1 },
    { "locale not closed", kApp + "Name[de_DE=x\n", "invalid-key-name", E, 5,
      1 },
    { "locale with a space", kApp + "Name[de DE]=x\n", "invalid-key-name", E, 5,
      1 },
    { "locale in capitals", kApp + "Name[DE]=x\n", "invalid-locale", W, 5, 6 },
    { "locale with an empty country", kApp + "Name[de_]=x\n", "invalid-locale",
      W, 5, 6 },
    { "unknown escape", kApp + "Comment=a\\qb\n", "invalid-escape", E, 5, 10,
      "", "an escape GKeyFile refuses in a value" },
    { "backslash at the end", kApp + "Comment=ab\\\n", "invalid-escape", E, 5,
      11, "", "an escape GKeyFile refuses in a value" },
    { "unknown escape in a list", kApp + "Categories=Utility\\x;\n",
      "invalid-escape", E, 5, 19 },
    { "no group at all", "# only a comment\n", "no-desktop-entry-group", E, 1,
      1, "", "no Desktop Entry group, so the entry does not load" },
    { "first group not Desktop Entry", "[X-Foo]\nA=1\n" + kApp,
      "first-group-not-desktop-entry", E, 1, 1 },
    { "no Desktop Entry group", "[X-Foo]\nA=1\n",
      "first-group-not-desktop-entry", E, 1, 1, "no-desktop-entry-group" },

    // The type and the required keys
    { "no Type", "[Desktop Entry]\nName=App\nExec=app\n", "missing-type", E, 1,
      1 },
    { "unknown Type", "[Desktop Entry]\nType=Program\nName=App\nExec=app\n",
      "unknown-type", E, 2, 6 },
    { "deprecated Type", "[Desktop Entry]\nType=MimeType\nName=App\n",
      "deprecated-type", W, 2, 6 },
    { "no Name", "[Desktop Entry]\nType=Application\nExec=app\n",
      "missing-name", E, 1, 1 },
    { "application without Exec", kNoExec, "missing-exec", E, 1, 1, "",
      "Exec, required of an application unless DBusActivatable=true" },
    { "link without URL", "[Desktop Entry]\nType=Link\nName=L\n", "missing-url",
      E, 1, 1, "", "URL, required of a link" },
    { "Exec in a link",
      "[Desktop Entry]\nType=Link\nName=L\nURL=https://example.org\n"
      "Exec=app\n",
      "key-not-for-type", E, 5, 1 },
    { "URL in an application", kApp + "URL=https://example.org\n",
      "key-not-for-type", E, 5, 1 },
    { "Categories in a directory",
      "[Desktop Entry]\nType=Directory\nName=D\nCategories=Utility;\n",
      "key-not-for-type", E, 4, 1 },

    // Keys
    { "unknown key", kApp + "Foo=1\n", "unknown-key", E, 5, 1 },
    { "unknown group", kApp + "[Foo]\n", "unknown-group", E, 5, 1 },
    { "Encoding", kApp + "Encoding=UTF-8\n", "deprecated-key", W, 5, 1 },
    { "Encoding other than UTF-8", kApp + "Encoding=Legacy-Mixed\n",
      "unsupported-encoding", E, 5, 10, "deprecated-key",
      "an Encoding other than UTF-8" },
    { "MiniIcon", kApp + "MiniIcon=app\n", "deprecated-key", W, 5, 1 },
    { "TerminalOptions", kApp + "TerminalOptions=-x\n", "deprecated-key", W, 5,
      1 },
    { "SwallowExec", kApp + "SwallowExec=app\n", "deprecated-key", W, 5, 1 },
    { "translated Exec", kApp + "Exec[de]=app\n",
      "localized-key-not-localestring", E, 5, 1 },
    { "translated Terminal", kApp + "Terminal[de]=true\n",
      "localized-key-not-localestring", E, 5, 1 },
    { "Comment the same as Name", kApp + "Comment=app\n",
      "comment-same-as-name", W, 5, 9 },

    // Values
    { "boolean yes", kApp + "Terminal=yes\n", "invalid-boolean", E, 5, 10 },
    { "boolean True", kApp + "Terminal=True\n", "invalid-boolean", E, 5, 10 },
    { "boolean 1", kApp + "Terminal=1\n", "deprecated-boolean", W, 5, 10 },
    { "boolean 0", kApp + "NoDisplay=0\n", "deprecated-boolean", W, 5, 11 },
    { "Hidden maybe", kApp + "Hidden=maybe\n", "invalid-boolean", E, 5, 8 },
    { "StartupNotify on", kApp + "StartupNotify=on\n", "invalid-boolean", E, 5,
      15 },
    { "DBusActivatable yes", kApp + "DBusActivatable=yes\n", "invalid-boolean",
      E, 5, 17 },
    { "PrefersNonDefaultGPU yes", kApp + "PrefersNonDefaultGPU=yes\n",
      "invalid-boolean", E, 5, 22 },
    { "SingleMainWindow yes", kApp + "Version=1.5\nSingleMainWindow=yes\n",
      "invalid-boolean", E, 6, 18 },
    { "string not ASCII", kApp + "StartupWMClass=\xc3\x84pp\n",
      "non-ascii-string", E, 5, 16, "", "a value of type string is ASCII" },
    { "control character",
      kApp + "Comment=a\x01"
             "b\n",
      "control-character", E, 5, 9, "", "a value holds no control character" },
    { "list without its semicolon", kApp + "Keywords=a;b\n",
      "list-without-semicolon", H, 5, 13 },
    { "Version 2.0", kApp + "Version=2.0\n", "unknown-version", E, 5, 9 },
    { "Version text", kApp + "Version=new\n", "unknown-version", E, 5, 9 },

    // Categories and desktops
    { "unknown category", kApp + "Categories=Foo;\n", "unknown-category", E, 5,
      12 },
    { "unknown category second", kApp + "Categories=Utility;Foo;\n",
      "unknown-category", E, 5, 20 },
    { "reserved category without OnlyShowIn",
      kApp + "Categories=Utility;Screensaver;\n",
      "reserved-category-without-only-show-in", E, 5, 20 },
    { "additional category without its main one",
      kApp + "Categories=Utility;Chat;\n", "category-without-main", H, 5, 20 },
    { "no main category", kApp + "Categories=X-Foo;\n", "no-main-category", H,
      5, 12 },
    { "several main categories", kApp + "Categories=Utility;Office;\n",
      "several-main-categories", H, 5, 12 },
    { "unknown desktop in OnlyShowIn", kApp + "OnlyShowIn=Foo;\n",
      "unknown-desktop", E, 5, 12 },
    { "unknown desktop in NotShowIn", kApp + "NotShowIn=GNOME;Foo;\n",
      "unknown-desktop", E, 5, 17 },
    { "OnlyShowIn and NotShowIn", kApp + "OnlyShowIn=GNOME;\nNotShowIn=KDE;\n",
      "only-and-not-show-in", E, 6, 1 },

    // Actions
    { "action without its group", kApp + "Actions=new;\n",
      "missing-action-group", E, 5, 9 },
    { "second action without its group",
      kApp + "Actions=new;old;\n[Desktop Action new]\nName=N\nExec=app\n",
      "missing-action-group", E, 5, 13 },
    { "action group without Name",
      kApp + "Actions=new;\n[Desktop Action new]\nExec=app\n", "missing-name",
      E, 6, 1 },
    { "action group without Exec",
      kApp + "Actions=new;\n[Desktop Action new]\nName=New\n", "missing-exec",
      E, 6, 1 },
    { "action group no action lists",
      kApp + "[Desktop Action new]\nName=New\nExec=app\n",
      "unlisted-action-group", W, 5, 1, "",
      "an action group that Actions does not list is ignored, not wrong" },
    { "action name with an underscore",
      kApp + "Actions=a_b;\n[Desktop Action a_b]\nName=N\nExec=app\n",
      "invalid-action-name", E, 5, 9 },
    { "unknown key in an action",
      kApp + "Actions=new;\n[Desktop Action new]\nName=N\nExec=app\nFoo=1\n",
      "unknown-key", E, 9, 1 },
    { "OnlyShowIn in an action",
      kApp + "Actions=new;\n[Desktop Action new]\nName=N\nExec=app\n"
             "OnlyShowIn=GNOME;\n",
      "deprecated-key", W, 9, 1 },

    // Exec
    { "Exec field code in quotes", kNoExec + "Exec=sh -c \"app %f\"\n",
      "exec-field-code-in-quotes", E, 4, 17, "", "a field code inside quotes" },
    { "Exec unknown field code", kNoExec + "Exec=app %z\n",
      "exec-unknown-field-code", E, 4, 10 },
    { "Exec reserved character", kNoExec + "Exec=app a>b\n",
      "exec-reserved-character", E, 4, 11 },
    { "Exec reserved character after an escape", kNoExec + "Exec=app\\sa>b\n",
      "exec-reserved-character", E, 4, 12 },
    { "Exec two file codes", kNoExec + "Exec=app %f %u\n",
      "exec-several-file-codes", E, 4, 13 },
    { "Exec list code in a word", kNoExec + "Exec=app x%F\n",
      "exec-list-code-not-alone", E, 4, 11, "", "%F in a longer argument" },
    { "Exec equals in the program", kNoExec + "Exec=A=B app\n",
      "exec-equals-in-program", E, 4, 7, "", "an = in the program" },
    { "Exec quote not closed", kNoExec + "Exec=app \"a\n",
      "exec-unterminated-quote", E, 4, 10 },
    { "Exec empty program", kNoExec + "Exec=\"\" a\n", "exec-empty", E, 4, 6,
      "", "an empty program's name" },
    { "Exec empty", kNoExec + "Exec=\n", "empty-value", E, 4, 6, "",
      "an empty Exec" },
    { "Exec deprecated field code", kNoExec + "Exec=app %d\n",
      "deprecated-field-code", W, 4, 10 },
    { "Exec of an action",
      kApp + "Actions=new;\n[Desktop Action new]\nName=N\nExec=app a|b\n",
      "exec-reserved-character", E, 8, 11 },

    // The other keys
    { "Icon name with its extension", kApp + "Icon=app.png\n",
      "icon-name-with-extension", W, 5, 6 },
    { "Icon name with svg", kApp + "Icon=app.svg\n", "icon-name-with-extension",
      W, 5, 6 },
    { "empty TryExec", kApp + "TryExec=\n", "empty-value", E, 5, 9, "",
      "an empty TryExec" },
    { "empty Path", kApp + "Path=\n", "empty-value", E, 5, 6, "",
      "an empty Path" },
    { "MimeType without subtype", kApp + "MimeType=text;\n",
      "invalid-mime-type", E, 5, 10, "", "a MIME type is media/subtype" },
    { "MimeType with a space", kApp + "MimeType=text/plain;image png;\n",
      "invalid-mime-type", E, 5, 21, "", "a MIME type is media/subtype" },
    { "Implements one element", kApp + "Implements=org;\n",
      "invalid-interface-name", E, 5, 12, "", "an interface name" },
    { "Implements with a digit", kApp + "Implements=org.2foo;\n",
      "invalid-interface-name", E, 5, 12, "", "an interface name" },
    { "file name not .desktop", kApp, "file-name-extension", E, 1, 1, "",
      nullptr, "app.entry" },
    { "directory named .desktop", "[Desktop Entry]\nType=Directory\nName=D\n",
      "file-name-extension", E, 1, 1, "", nullptr, "org.example.D.desktop" },
    { "DBusActivatable file name", kApp + "DBusActivatable=true\n",
      "file-name-not-bus-name", E, 5, 17, "", nullptr, "app.desktop" },

    // The application section
    { "unknown application key", kApp + "[X-Application]\nFoo=1\n",
      "unknown-application-key", W, 6, 1 },
    { "application key not ASCII",
      kApp + "[X-Application]\nSandboxing=\xc3\xa4\n", "non-ascii-string", E, 6,
      12, "", "the application section's types" },
    { "two application groups",
      kApp + "[X-Application]\nApplicationName=a\n[X-Tarnhold]\n"
             "ApplicationName=b\n",
      "several-application-groups", W, 7, 1 },
    { "translated application key",
      kApp + "[X-Application]\nApplicationName[de]=a\n",
      "localized-key-not-localestring", E, 6, 1, "",
      "the application section's types" },
  };
}

class Validate : public LogTest, public ::testing::WithParamInterface<Broken>
{
};

TEST_P (Validate, CodeLineColumn)
{
  const Broken &b = GetParam ();
  std::vector<Found> found;
  gboolean passed = FALSE;
  if (b.file != std::string ("org.example.App.desktop"))
    {
      TempTree tree;
      std::string path = tree.file (b.file, b.text);
      passed = tolvane_validate (
          path.c_str (), TOLVANE_VALIDATE_NONE,
          [] (const TolvaneProblem *p, gpointer data) {
            static_cast<std::vector<Found> *> (data)->push_back (
                { p->severity, p->line, p->column, p->code, "", "" });
          },
          &found, NULL);
    }
  else
    found = problems_of (b.text, TOLVANE_VALIDATE_NONE, &passed);
  bool seen = false;
  std::set<std::string> others;
  for (const Found &f : found)
    if (f.code == b.code && !seen)
      {
        seen = true;
        EXPECT_EQ (f.severity, b.severity) << describe (found);
        EXPECT_EQ (f.line, b.line) << describe (found);
        EXPECT_EQ (f.column, b.column) << describe (found);
      }
    else if (f.severity != TOLVANE_PROBLEM_HINT && f.code != b.code)
      others.insert (f.code);
  EXPECT_TRUE (seen) << describe (found);
  std::set<std::string> also;
  g_auto (GStrv) listed = g_strsplit (b.also, ",", -1);
  for (gchar **code = listed; *code != NULL; code++)
    if (**code != '\0')
      also.insert (*code);
  EXPECT_EQ (others, also) << describe (found);
  EXPECT_EQ (passed, !has_error (found));
}

INSTANTIATE_TEST_SUITE_P (Launcher, Validate,
                          ::testing::ValuesIn (broken_entries ()), CaseName ());
// Entries that keep every rule, and what desktop-file-validate says of
// those it judges otherwise.
struct Good
{
  const char *name;
  std::string text;
  const char *differs = nullptr;
  const char *file = "org.example.App.desktop";
  friend void PrintTo (const Good &g, std::ostream *os) { *os << g.name; }
};

std::vector<Good>
good_entries ()
{
  return {
    { "minimal application", kApp },
    { "comments and blank lines", "# about\n\n" + kApp + "\n# end\n" },
    { "every value type",
      kApp + "Version=1.4\nGenericName=Tool\nGenericName[de_DE@euro]=Werkzeug\n"
             "Comment=Does things\nIcon=/usr/share/app.png\nNoDisplay=false\n"
             "Terminal=true\nTryExec=app\nPath=/tmp\nKeywords=a;b;\n"
             "Categories=Utility;TextEditor;\nMimeType=text/plain;\n"
             "StartupNotify=true\nStartupWMClass=App\n"
             "Implements=org.example.Iface;\nOnlyShowIn=GNOME;X-Mine;\n" },
    { "escapes", kApp + "Comment=a\\sb\\nc\\td\\\\e\nKeywords=a\\;b;c;\n" },
    { "link", "[Desktop Entry]\nType=Link\nName=L\nURL=https://example.org\n" },
    { "directory", "[Desktop Entry]\nType=Directory\nName=D\nIcon=folder\n",
      nullptr, "org.example.D.directory" },
    { "actions", kApp +
                     "Actions=new;\n[Desktop Action new]\nName=New\nIcon=new\n"
                     "Exec=app --new %u\n" },
    { "D-Bus activated without Exec", kNoExec + "DBusActivatable=true\n" },
    { "vendor keys and groups",
      kApp + "X-Foo=1\n[X-Extra]\nAnything=at all\n" },
    { "Version 1.5", kApp + "Version=1.5\n",
      "Version=1.5: it knows versions up to 1.4" },
    { "SingleMainWindow", kApp + "SingleMainWindow=true\n",
      "SingleMainWindow: a key of version 1.5" },
    { "PrefersNonDefaultGPU", kApp + "PrefersNonDefaultGPU=true\n" },
    { "application section",
      kApp + "[X-Application]\nOrganizationName=org.example\n"
             "ApplicationName=App\nSandboxing=none\nExecDBus=app --dbus\n"
             "DataDirectory=/var/lib/app\nPermissions=net;files;\n" },
    { "application section without X-",
      kApp + "[Tarnhold]\nApplicationName=App\n",
      "the application section's group Tarnhold: a group of this library" },
  };
}

class ValidateGood : public LogTest, public ::testing::WithParamInterface<Good>
{
};

TEST_P (ValidateGood, Passes)
{
  gboolean passed = FALSE;
  std::vector<Found> found =
      problems_of (GetParam ().text, TOLVANE_VALIDATE_NONE, &passed);
  EXPECT_TRUE (passed) << describe (found);
  for (const Found &f : found)
    EXPECT_EQ (f.severity, TOLVANE_PROBLEM_HINT) << describe (found);
}

INSTANTIATE_TEST_SUITE_P (Launcher, ValidateGood,
                          ::testing::ValuesIn (good_entries ()), CaseName ());

TEST (ValidateFlags, LeaveOutHintsAndDeprecated)
{
  const std::string text = kApp + "Terminal=1\nKeywords=a\n";
  gboolean passed = FALSE;
  std::vector<Found> all = problems_of (text, TOLVANE_VALIDATE_NONE, &passed);
  ASSERT_EQ (all.size (), 2u) << describe (all);
  EXPECT_EQ (all[0].code, "deprecated-boolean");
  EXPECT_EQ (all[1].code, "list-without-semicolon");
  EXPECT_EQ (all[0].group, "Desktop Entry");
  EXPECT_EQ (all[0].key, "Terminal");
  std::vector<Found> some = problems_of (
      text,
      static_cast<TolvaneValidateFlags> (TOLVANE_VALIDATE_NO_HINTS |
                                         TOLVANE_VALIDATE_NO_DEPRECATED),
      &passed);
  EXPECT_TRUE (some.empty ()) << describe (some);
  EXPECT_TRUE (passed);
}

TEST (ValidateFile, ReadErrorsAreGErrors)
{
  TempTree tree;
  g_autoptr (GError) error = NULL;
  EXPECT_FALSE (tolvane_validate (tree.at ("missing.desktop").c_str (),
                                  TOLVANE_VALIDATE_NONE, NULL, NULL, &error));
  EXPECT_TRUE (g_error_matches (error, G_FILE_ERROR, G_FILE_ERROR_NOENT));
  g_clear_error (&error);
  EXPECT_FALSE (tolvane_validate (tree.path ().c_str (), TOLVANE_VALIDATE_NONE,
                                  NULL, NULL, &error));
  EXPECT_TRUE (g_error_matches (error, G_FILE_ERROR, G_FILE_ERROR_ISDIR));
  g_clear_error (&error);
  std::string big = kApp + std::string (TOLVANE_ENTRY_MAX_SIZE, '#');
  EXPECT_FALSE (tolvane_validate_data (
      big.data (), big.size (), TOLVANE_VALIDATE_NONE, NULL, NULL, &error));
  EXPECT_TRUE (g_error_matches (error, G_FILE_ERROR, G_FILE_ERROR_FAILED));
  g_clear_error (&error);
  // A terminated buffer is read to its NUL.
  EXPECT_TRUE (tolvane_validate_data (
      kApp.c_str (), (gsize) -1, TOLVANE_VALIDATE_NONE, NULL, NULL, &error));
  EXPECT_EQ (error, nullptr);
}

// tolvane_exec_check() refuses what tolvane_entry_exec_argv() refuses, with
// the same error, in both modes.
TEST (ExecCheck, SameAnswerAsTheCommands)
{
  const char *lines[] = {
    "app %f", "sh -c \"app %f\"", "app a>b", "app %z",    "app \"a",
    "\"\" a", "app x%F",          "A=B app", "app %f %u", "app 'a b'",
  };
  for (const char *line : lines)
    for (TolvaneExecFlags flags : { TOLVANE_EXEC_NONE, TOLVANE_EXEC_STRICT })
      {
        EntryPtr entry = entry_from (kNoExec + "Exec=" + line + "\n");
        g_autoptr (GError) argv_error = NULL;
        g_autoptr (GError) check_error = NULL;
        gchar ***commands = tolvane_entry_exec_argv (entry.get (), NULL, NULL,
                                                     NULL, flags, &argv_error);
        tolvane_exec_argv_free (commands);
        gboolean ok =
            tolvane_exec_check (entry.get (), NULL, flags, &check_error);
        EXPECT_EQ (ok, commands != NULL) << line;
        if (argv_error != NULL && check_error != NULL)
          {
            EXPECT_EQ (check_error->code, argv_error->code) << line;
            EXPECT_STREQ (check_error->message, argv_error->message) << line;
          }
      }
  EntryPtr link = entry_from ("[Desktop Entry]\nType=Link\nName=L\nExec=a\n");
  g_autoptr (GError) error = NULL;
  EXPECT_FALSE (
      tolvane_exec_check (link.get (), NULL, TOLVANE_EXEC_STRICT, &error));
  EXPECT_TRUE (g_error_matches (error, TOLVANE_EXEC_ERROR,
                                TOLVANE_EXEC_ERROR_NOT_AN_APPLICATION));
}

// Every file of the corpus that passes loads.
TEST (ValidateCorpus, PassedLoads)
{
  std::vector<std::string> files = corpus_files ();
  if (files.empty ())
    GTEST_SKIP () << "no desktop entries: set TOLVANE_CORPUS";
  std::map<std::string, int> by_code;
  int passed = 0;
  for (const std::string &path : files)
    {
      std::set<std::string> codes;
      gboolean ok = tolvane_validate (
          path.c_str (), TOLVANE_VALIDATE_NONE,
          [] (const TolvaneProblem *p, gpointer data) {
            static_cast<std::set<std::string> *> (data)->insert (
                std::string (p->severity == TOLVANE_PROBLEM_ERROR ? "error "
                             : p->severity == TOLVANE_PROBLEM_WARNING
                                 ? "warning "
                                 : "hint ") +
                p->code);
          },
          &codes, NULL);
      for (const std::string &code : codes)
        by_code[code]++;
      if (!ok)
        continue;
      passed++;
      g_autoptr (GError) error = NULL;
      g_autoptr (GCorvelEntry) entry =
          tolvane_entry_load (path.c_str (), G_KEY_FILE_NONE, &error);
      EXPECT_NE (entry, nullptr) << escaped (path) << ": " << error->message;
    }
  printf ("%d of %zu files pass; files by code:\n", passed, files.size ());
  for (const auto &[code, n] : by_code)
    printf ("  %4d %s\n", n, code.c_str ());
}

// ---- desktop-file-validate ----

// Its verdict on @path: true when it calls the file invalid.
std::optional<bool>
other_invalid (const std::string &program, const std::string &path,
               std::string *output)
{
  const gchar *argv[] = { program.c_str (), path.c_str (), NULL };
  g_autofree gchar *out = NULL;
  gint status = 0;
  if (!g_spawn_sync (NULL, const_cast<gchar **> (argv), NULL,
                     G_SPAWN_STDERR_TO_DEV_NULL, NULL, NULL, &out, NULL,
                     &status, NULL))
    return std::nullopt;
  *output = out != NULL ? out : "";
  return !(WIFEXITED (status) && WEXITSTATUS (status) == 0);
}

std::string
other_validator ()
{
  g_autofree gchar *found = g_find_program_in_path ("desktop-file-validate");
  return found != NULL ? found : "";
}

// The corpus files the two judge otherwise, each with the rule that
// decides, by its path below the corpus.
const std::map<std::string, std::string> kCorpusDiffers = {
  { "kdeconnect/org.kde.kdeconnect-settings.desktop",
    "SingleMainWindow, a key of version 1.5" },
  { "kdeconnect/org.kde.kdeconnect.sms.desktop",
    "SingleMainWindow, a key of version 1.5" },
  { "systemsettings/systemsettings.desktop",
    "SingleMainWindow, a key of version 1.5" },
  { "systemsettings/kdesystemsettings.desktop",
    "SingleMainWindow, a key of version 1.5" },
  { "gnome-terminal/org.gnome.Terminal.Preferences.desktop",
    "SingleMainWindow, a key of version 1.5" },
};

TEST (CompareCorpus, SameVerdictOrNamedRule)
{
  std::string program = other_validator ();
  if (program.empty ())
    GTEST_SKIP () << "desktop-file-validate is not installed "
                     "(desktop-file-utils, build-aux/need.sh @build)";
  CorpusSource source = corpus_source ();
  std::vector<std::string> files = corpus_files (source);
  if (files.empty ())
    GTEST_SKIP () << "no desktop entries: set TOLVANE_CORPUS";
  for (const std::string &path : files)
    {
      std::string rel = path;
      for (const std::string &root : source.roots)
        if (rel.rfind (root + "/", 0) == 0)
          rel = rel.substr (root.size () + 1);
      std::string output;
      std::optional<bool> invalid = other_invalid (program, path, &output);
      ASSERT_TRUE (invalid.has_value ()) << "cannot run " << program;
      bool ours = !tolvane_validate (path.c_str (), TOLVANE_VALIDATE_NONE, NULL,
                                     NULL, NULL);
      auto named = kCorpusDiffers.find (rel);
      if (*invalid == ours)
        EXPECT_EQ (named, kCorpusDiffers.end ())
            << rel << ": both agree, yet it is named: " << named->second;
      else if (named == kCorpusDiffers.end ())
        ADD_FAILURE () << rel << ": desktop-file-validate calls it "
                       << (*invalid ? "invalid" : "valid") << ", this "
                       << (ours ? "invalid" : "valid") << "\n"
                       << output;
      else
        printf ("%s: %s\n", rel.c_str (), named->second.c_str ());
    }
}

// Each broken entry and each good one: the two agree, or the row names
// the rule where they differ.
TEST (CompareTable, SameVerdictOrNamedRule)
{
  std::string program = other_validator ();
  if (program.empty ())
    GTEST_SKIP () << "desktop-file-validate is not installed "
                     "(desktop-file-utils, build-aux/need.sh @build)";
  TempTree tree;
  auto compare = [&] (const char *name, const std::string &text,
                      const char *file, const char *differs) {
    std::string path = tree.file (case_name (name) + "/" + file, text);
    std::string output;
    std::optional<bool> invalid = other_invalid (program, path, &output);
    ASSERT_TRUE (invalid.has_value ()) << "cannot run " << program;
    bool ours = !tolvane_validate (path.c_str (), TOLVANE_VALIDATE_NONE, NULL,
                                   NULL, NULL);
    if (*invalid == ours)
      EXPECT_EQ (differs, nullptr)
          << name << ": both agree, yet the row names " << differs;
    else
      EXPECT_NE (differs, nullptr)
          << name << ": desktop-file-validate calls it "
          << (*invalid ? "invalid" : "valid") << ", this "
          << (ours ? "invalid" : "valid") << "\n"
          << output;
  };
  for (const Broken &b : broken_entries ())
    compare (b.name, b.text, b.file, b.differs);
  for (const Good &g : good_entries ())
    compare (g.name, g.text, g.file, g.differs);
}
} // namespace
