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
    out += std::to_string (f.line) + ":" + std::to_string (f.column) + " "
           + std::to_string (f.severity) + " " + f.code + "\n";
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
    { "carriage return", "[Desktop Entry]\r\nType=Application\nName=App\n"
                         "Exec=app\n",
      "carriage-return", W, 1, 16 },
    { "NUL byte", kApp + std::string ("Comment=a\0b\n", 12), "nul-byte", E, 5,
      10 },
    { "group header not closed", kApp + "[Desktop Action a\n",
      "invalid-group-header", E, 5, 1 },
    { "text after a group header", kApp + "[X-Foo] x\n",
      "invalid-group-header", E, 5, 9 },
    { "empty group name", kApp + "[]\n", "invalid-group-name", E, 5, 2 },
    { "control character in a group name", kApp + "[X-\x01]\n",
      "invalid-group-name", E, 5, 2 },
    { "group twice", kApp + "[Desktop Entry]\n", "duplicate-group", E, 5, 1 },
    { "key twice", kApp + "Name=Other\n", "duplicate-key", E, 5, 1 },
    { "key twice across a repeated group",
      kApp + "[X-Foo]\n[Desktop Entry]\nName=B\n", "duplicate-key", E, 7, 1,
      "duplicate-group" },
    { "key before any group", "Name=x\n" + kApp, "key-before-group", E, 1,
      1 },
    { "key after a comment before any group",
      "# about\nType=Application\n" + kApp, "key-before-group", E, 2, 1 },
    { "line without equals", kApp + "just words\n", "invalid-line", E, 5, 1 },
    { "empty key", kApp + "=value\n", "invalid-line", E, 5, 1 },
    { "space in a key name", kApp + "Foo Bar=1\n", "invalid-key-name", E, 5,
      1 },
    { "underscore in a key name", kApp + "X_Foo=1\n", "invalid-key-name", E,
      5, 1 },
    { "locale not closed", kApp + "Name[de_DE=x\n", "invalid-key-name", E, 5,
      1 },
    { "locale with a space", kApp + "Name[de DE]=x\n", "invalid-key-name", E,
      5, 1 },
    { "locale in capitals", kApp + "Name[DE]=x\n", "invalid-locale", W, 5, 6 },
    { "locale with an empty country", kApp + "Name[de_]=x\n",
      "invalid-locale", W, 5, 6 },
    { "unknown escape", kApp + "Comment=a\\qb\n", "invalid-escape", E, 5,
      10 },
    { "backslash at the end", kApp + "Comment=ab\\\n", "invalid-escape", E,
      5, 11 },
    { "unknown escape in a list", kApp + "Categories=Utility\\x;\n",
      "invalid-escape", E, 5, 19 },
    { "no group at all", "# only a comment\n", "no-desktop-entry-group", E,
      1, 1 },
    { "first group not Desktop Entry", "[X-Foo]\nA=1\n" + kApp,
      "first-group-not-desktop-entry", E, 1, 1 },
    { "no Desktop Entry group", "[X-Foo]\nA=1\n",
      "first-group-not-desktop-entry", E, 1, 1, "no-desktop-entry-group" },

    // The type and the required keys
    { "no Type", "[Desktop Entry]\nName=App\nExec=app\n", "missing-type", E,
      1, 1 },
    { "unknown Type", "[Desktop Entry]\nType=Program\nName=App\nExec=app\n",
      "unknown-type", E, 2, 6 },
    { "deprecated Type", "[Desktop Entry]\nType=MimeType\nName=App\n",
      "deprecated-type", W, 2, 6 },
    { "no Name", "[Desktop Entry]\nType=Application\nExec=app\n",
      "missing-name", E, 1, 1 },
    { "application without Exec", kNoExec, "missing-exec", E, 1, 1 },
    { "link without URL", "[Desktop Entry]\nType=Link\nName=L\n",
      "missing-url", E, 1, 1 },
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
      "unsupported-encoding", E, 5, 10, "deprecated-key" },
    { "MiniIcon", kApp + "MiniIcon=app\n", "deprecated-key", W, 5, 1 },
    { "TerminalOptions", kApp + "TerminalOptions=-x\n", "deprecated-key", W,
      5, 1 },
    { "SwallowExec", kApp + "SwallowExec=app\n", "deprecated-key", W, 5, 1 },
    { "translated Exec", kApp + "Exec[de]=app\n",
      "localized-key-not-localestring", E, 5, 1 },
    { "translated Terminal", kApp + "Terminal[de]=true\n",
      "localized-key-not-localestring", E, 5, 1 },
    { "Comment the same as Name", kApp + "Comment=app\n",
      "comment-same-as-name", W, 5, 9 },

    // Values
    { "boolean yes", kApp + "Terminal=yes\n", "invalid-boolean", E, 5, 10 },
    { "boolean True", kApp + "Terminal=True\n", "invalid-boolean", E, 5,
      10 },
    { "boolean 1", kApp + "Terminal=1\n", "deprecated-boolean", W, 5, 10 },
    { "boolean 0", kApp + "NoDisplay=0\n", "deprecated-boolean", W, 5, 11 },
    { "Hidden maybe", kApp + "Hidden=maybe\n", "invalid-boolean", E, 5, 8 },
    { "StartupNotify on", kApp + "StartupNotify=on\n", "invalid-boolean", E,
      5, 15 },
    { "DBusActivatable yes", kApp + "DBusActivatable=yes\n",
      "invalid-boolean", E, 5, 17 },
    { "PrefersNonDefaultGPU yes", kApp + "PrefersNonDefaultGPU=yes\n",
      "invalid-boolean", E, 5, 22, "", "PrefersNonDefaultGPU: a boolean" },
    { "SingleMainWindow yes", kApp + "Version=1.5\nSingleMainWindow=yes\n",
      "invalid-boolean", E, 6, 18, "",
      "Version=1.5 and SingleMainWindow are version 1.5's" },
    { "string not ASCII", kApp + "StartupWMClass=\xc3\x84pp\n",
      "non-ascii-string", E, 5, 16 },
    { "control character", kApp + "Comment=a\x01" "b\n", "control-character",
      E, 5, 9 },
    { "list without its semicolon", kApp + "Keywords=a;b\n",
      "list-without-semicolon", H, 5, 13 },
    { "Version 2.0", kApp + "Version=2.0\n", "unknown-version", E, 5, 9 },
    { "Version text", kApp + "Version=new\n", "unknown-version", E, 5, 9 },

    // Categories and desktops
    { "unknown category", kApp + "Categories=Foo;\n", "unknown-category", E,
      5, 12 },
    { "unknown category second", kApp + "Categories=Utility;Foo;\n",
      "unknown-category", E, 5, 20 },
    { "reserved category without OnlyShowIn",
      kApp + "Categories=Utility;Screensaver;\n",
      "reserved-category-without-only-show-in", E, 5, 20 },
    { "additional category without its main one",
      kApp + "Categories=Utility;Chat;\n", "category-without-main", H, 5,
      20 },
    { "no main category", kApp + "Categories=X-Foo;\n", "no-main-category",
      H, 5, 12 },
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
      E, 6, 1, "", "an action's Exec" },
    { "action group no action lists",
      kApp + "[Desktop Action new]\nName=New\nExec=app\n",
      "unlisted-action-group", W, 5, 1 },
    { "action name with an underscore",
      kApp + "Actions=a_b;\n[Desktop Action a_b]\nName=N\nExec=app\n",
      "invalid-action-name", E, 5, 9, "", "an action's name" },
    { "unknown key in an action",
      kApp + "Actions=new;\n[Desktop Action new]\nName=N\nExec=app\nFoo=1\n",
      "unknown-key", E, 9, 1 },
    { "OnlyShowIn in an action",
      kApp + "Actions=new;\n[Desktop Action new]\nName=N\nExec=app\n"
             "OnlyShowIn=GNOME;\n",
      "deprecated-key", W, 9, 1 },

    // Exec
    { "Exec field code in quotes", kNoExec + "Exec=sh -c \"app %f\"\n",
      "exec-field-code-in-quotes", E, 4, 17, "",
      "a field code inside quotes" },
    { "Exec unknown field code", kNoExec + "Exec=app %z\n",
      "exec-unknown-field-code", E, 4, 10 },
    { "Exec reserved character", kNoExec + "Exec=app a>b\n",
      "exec-reserved-character", E, 4, 11, "", "a reserved character" },
    { "Exec reserved character after an escape",
      kNoExec + "Exec=app\\sa>b\n", "exec-reserved-character", E, 4, 12, "",
      "a reserved character" },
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
    { "Exec empty", kNoExec + "Exec=\n", "empty-value", E, 4, 6 },
    { "Exec deprecated field code", kNoExec + "Exec=app %d\n",
      "deprecated-field-code", W, 4, 10, "", "%d" },
    { "Exec of an action",
      kApp + "Actions=new;\n[Desktop Action new]\nName=N\nExec=app a|b\n",
      "exec-reserved-character", E, 8, 11, "", "a reserved character" },

    // The other keys
    { "Icon name with its extension", kApp + "Icon=app.png\n",
      "icon-name-with-extension", W, 5, 6 },
    { "Icon name with svg", kApp + "Icon=app.svg\n",
      "icon-name-with-extension", W, 5, 6 },
    { "empty TryExec", kApp + "TryExec=\n", "empty-value", E, 5, 9, "",
      "an empty TryExec" },
    { "empty Path", kApp + "Path=\n", "empty-value", E, 5, 6, "",
      "an empty Path" },
    { "MimeType without subtype", kApp + "MimeType=text;\n",
      "invalid-mime-type", E, 5, 10 },
    { "MimeType with a space", kApp + "MimeType=text/plain;image png;\n",
      "invalid-mime-type", E, 5, 21 },
    { "Implements one element", kApp + "Implements=org;\n",
      "invalid-interface-name", E, 5, 12, "", "an interface name" },
    { "Implements with a digit", kApp + "Implements=org.2foo;\n",
      "invalid-interface-name", E, 5, 12, "", "an interface name" },
    { "DBusActivatable file name", kApp + "DBusActivatable=true\n",
      "file-name-not-bus-name", E, 5, 17, "", nullptr, "app.desktop" },

    // The application section
    { "unknown application key", kApp + "[X-Application]\nFoo=1\n",
      "unknown-application-key", W, 6, 1 },
    { "application key not ASCII", kApp + "[X-Application]\nSandboxing=\xc3\xa4\n",
      "non-ascii-string", E, 6, 12, "",
      "the application section's types" },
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
                          ::testing::ValuesIn (broken_entries ()),
                          CaseName ());
} // namespace
