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
// An owned copy of one reported problem. The strings are std::string, so a Found stays valid after
// the callback that received the TolvaneProblem has returned.
struct Found
{
  // Kept as the enum value: the tests compare it, use it as an index into kSeverities, and
  // describe() prints it as a number.
  TolvaneProblemSeverity severity;
  unsigned line, column;
  // group and key are "" when the problem carried NULL there, so an empty string stands for "none"
  // and cannot be told from an empty name.
  std::string code, group, key;
};

// Validates text held in memory and returns its problems in the order they were reported; the
// verdict goes out through passed. The length is passed explicitly, so a row with a NUL byte
// inside reaches the validator whole.
std::vector<Found>
problems_of (const std::string &text, TolvaneValidateFlags flags,
             gboolean *passed)
{
  // The lambda below captures nothing, which lets it convert to the C callback type; this vector
  // reaches it through the user data pointer instead.
  std::vector<Found> found;
  *passed = tolvane_validate_data (
      text.data (), text.size (), flags,
      [] (const TolvaneProblem *p, gpointer data) {
        // A std::string must not be built from NULL, so a missing group or key is turned into ""
        // here.
        static_cast<std::vector<Found> *> (data)->push_back (
            { p->severity, p->line, p->column, p->code,
              p->group != NULL ? p->group : "", p->key != NULL ? p->key : "" });
      },
      &found, NULL);
  return found;
}

// The verdict that a list of problems implies: one error makes an entry fail, while warnings and
// hints alone let it pass.
bool
has_error (const std::vector<Found> &found)
{
  for (const Found &f : found)
    if (f.severity == TOLVANE_PROBLEM_ERROR)
      return true;
  return false;
}

// One line per problem, as LINE:COLUMN SEVERITY CODE with the severity as its enum number. The
// tests append it to their failure messages, so a mismatch shows the whole report and not just the
// field that differed.
std::string
describe (const std::vector<Found> &found)
{
  std::string out;
  for (const Found &f : found)
    out += std::to_string (f.line) + ":" + std::to_string (f.column) + " " +
           std::to_string (f.severity) + " " + f.code + "\n";
  return out;
}

// Indexed by TolvaneProblemSeverity, so the order here must follow the enum's values. It turns a
// severity into the word that the rows of the case table use.
const char *const kSeverities[] = { "error", "warning", "hint" };

// Four lines: the Exec line is line 4, what a row adds starts at line 5.
const std::string kApp = "[Desktop Entry]\nType=Application\nName=App\n"
                         "Exec=app\n";
const std::string kNoExec = "[Desktop Entry]\nType=Application\nName=App\n";

// Builds the rows afresh on each call. Both the parameterized test and CompareTable take them from
// here, so one table drives the check of codes and the comparison with the other validator.
std::vector<Broken>
broken_entries ()
{
  return validate_cases (TOLVANE_VALIDATE_CASES);
}

class Validate : public LogTest, public ::testing::WithParamInterface<Broken>
{
};

// For one row, the first problem with the expected code must match in severity, line and column.
// The codes of all other errors and warnings must be exactly the set the row lists, so an extra
// problem fails as well as a missing one.
TEST_P (Validate, CodeLineColumn)
{
  const Broken &b = GetParam ();
  std::vector<Found> found;
  gboolean passed = FALSE;
  // tolvane_validate_data() is given no file name, so a row with a name of its own is written to
  // disk and validated by path. Rows with the default name stay in memory.
  if (b.file != "org.example.App.desktop")
    {
      TempTree tree;
      std::string path = tree.file (b.file, b.text);
      passed = tolvane_validate (
          path.c_str (), TOLVANE_VALIDATE_NONE,
          [] (const TolvaneProblem *p, gpointer data) {
            // Group and key are left empty here, since the checks below read only severity,
            // position and code.
            static_cast<std::vector<Found> *> (data)->push_back (
                { p->severity, p->line, p->column, p->code, "", "" });
          },
          &found, NULL);
    }
  else
    found = problems_of (b.text, TOLVANE_VALIDATE_NONE, &passed);
  // Only the first problem with the row's code is compared. Later ones with the same code are
  // neither checked nor counted among the others.
  bool seen = false;
  std::set<std::string> others;
  for (const Found &f : found)
    if (f.code == b.code && !seen)
      {
        seen = true;
        EXPECT_EQ (kSeverities[f.severity], b.severity) << describe (found);
        EXPECT_EQ (f.line, b.line) << describe (found);
        EXPECT_EQ (f.column, b.column) << describe (found);
      }
    else if (f.severity != TOLVANE_PROBLEM_HINT && f.code != b.code)
      others.insert (f.code);
  EXPECT_TRUE (seen) << describe (found);
  // The row's further codes, separated by commas: "a,b" gives the set {a, b}. Empty pieces are
  // skipped, so "" means that no other error or warning may appear. Sets make order and repetition
  // irrelevant.
  std::set<std::string> also;
  g_auto (GStrv) listed = g_strsplit (b.also.c_str (), ",", -1);
  for (gchar **code = listed; *code != NULL; code++)
    if (**code != '\0')
      also.insert (*code);
  EXPECT_EQ (others, also) << describe (found);
  // The returned verdict must agree with the reported problems: TRUE exactly when none of them is
  // an error.
  EXPECT_EQ (passed, !has_error (found));
}

INSTANTIATE_TEST_SUITE_P (Launcher, Validate,
                          ::testing::ValuesIn (broken_entries ()), CaseName ());
// Entries that keep every rule, and what desktop-file-validate says of
// those it judges otherwise.
struct Good
{
  // Also names the test through CaseName, and the row's folder in CompareTable, so each row needs
  // a name of its own.
  const char *name;
  std::string text;
  // Why desktop-file-validate judges the entry otherwise, or nullptr where both are expected to
  // agree. CompareTable fails when the verdicts differ and this is not set.
  const char *differs = nullptr;
  // The name CompareTable stores the text under. The Passes test validates the text in memory and
  // does not use it.
  const char *file = "org.example.App.desktop";
  // googletest finds this by argument-dependent lookup and prints the row's name instead of its
  // bytes.
  friend void PrintTo (const Good &g, std::ostream *os) { *os << g.name; }
};

std::vector<Good>
good_entries ()
{
  // A row that stops after its text takes the defaults of Good: no known difference and the usual
  // file name. The directory row spells out nullptr only to reach the file name behind it.
  return {
    { "minimal application", kApp },
    { "comments and blank lines", "# about\n\n" + kApp + "\n# end\n" },
    { "every value type",
      kApp + "Version=1.4\nGenericName=Tool\nGenericName[de_DE@euro]=Werkzeug\n"
             "Comment=Does things\nIcon=/usr/share/app.png\nNoDisplay=false\n"
             "Terminal=true\nTryExec=app\nPath=/tmp\nKeywords=a;b;\n"
             "Categories=Utility;TextEditor;\nMimeType=text/plain;\n"
             "StartupNotify=true\nStartupWMClass=App\n"
             "Implements=org.example.Iface;\nOnlyShowIn=GNOME;X-Mine;\n",
      "Implements: a list may end with ;, after which desktop-file-validate "
      "0.28 reads an empty interface name" },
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

// Stricter than the verdict: a warning would still leave passed TRUE, so each problem is also
// required to be no more than a hint.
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
  // Each added line, 5 and 6, draws exactly one problem. They are reported in that order, which
  // the indexes below rely on.
  const std::string text = kApp + "Terminal=1\nKeywords=a\n";
  gboolean passed = FALSE;
  std::vector<Found> all = problems_of (text, TOLVANE_VALIDATE_NONE, &passed);
  // An ASSERT, because all[0] and all[1] would read past the end of a shorter vector.
  ASSERT_EQ (all.size (), 2u) << describe (all);
  EXPECT_EQ (all[0].code, "deprecated-boolean");
  EXPECT_EQ (all[1].code, "list-without-semicolon");
  EXPECT_EQ (all[0].group, "Desktop Entry");
  EXPECT_EQ (all[0].key, "Terminal");
  // In C++ the | of two enum values is an int, hence the cast back. Each flag removes one of the
  // two problems, so together they leave nothing to report.
  std::vector<Found> some = problems_of (
      text,
      static_cast<TolvaneValidateFlags> (TOLVANE_VALIDATE_NO_HINTS |
                                         TOLVANE_VALIDATE_NO_DEPRECATED),
      &passed);
  EXPECT_TRUE (some.empty ()) << describe (some);
  EXPECT_TRUE (passed);
}

// FALSE alone may mean a broken entry or one that could not be read; the GError tells them apart.
// Each call here passes no callback and must set the file error that fits.
TEST (ValidateFile, ReadErrorsAreGErrors)
{
  TempTree tree;
  g_autoptr (GError) error = NULL;
  EXPECT_FALSE (tolvane_validate (tree.at ("missing.desktop").c_str (),
                                  TOLVANE_VALIDATE_NONE, NULL, NULL, &error));
  EXPECT_TRUE (g_error_matches (error, G_FILE_ERROR, G_FILE_ERROR_NOENT));
  // GLib wants the error location to be NULL at the next call, so it is cleared after every check.
  g_clear_error (&error);
  EXPECT_FALSE (tolvane_validate (tree.path ().c_str (), TOLVANE_VALIDATE_NONE,
                                  NULL, NULL, &error));
  EXPECT_TRUE (g_error_matches (error, G_FILE_ERROR, G_FILE_ERROR_ISDIR));
  g_clear_error (&error);
  // Too long by the length of kApp. The run of '#' is a single comment line, so the size is what
  // gets it refused, not the content.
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
  // Sound and broken lines mixed: quoted field codes, a reserved character, an unknown code, an
  // open quote, an empty program name. The test does not state which are refused, only that both
  // functions answer alike.
  const char *lines[] = {
    "app %f", "sh -c \"app %f\"", "app a>b", "app %z",    "app \"a",
    "\"\" a", "app x%F",          "A=B app", "app %f %u", "app 'a b'",
  };
  // Ten lines in two modes give twenty pairs of answers. Both functions read the same entry, so
  // only their own checks can make them differ.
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
        // The messages are compared when both calls failed; if just one did, the check above has
        // already reported it.
        if (argv_error != NULL && check_error != NULL)
          {
            EXPECT_EQ (check_error->code, argv_error->code) << line;
            EXPECT_STREQ (check_error->message, argv_error->message) << line;
          }
      }
  // The Exec line itself is plain, so the refusal comes from the entry's Type.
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
  // Checks one direction only: a file that passes must load. Nothing is asked of a file that
  // fails.
  std::vector<std::string> files = corpus_files ();
  if (files.empty ())
    GTEST_SKIP () << "no desktop entries: set TOLVANE_CORPUS";
  std::map<std::string, int> by_code;
  int passed = 0;
  for (const std::string &path : files)
    {
      // A set, so a code that occurs many times in one file counts once, and by_code ends up
      // counting files, not problems.
      std::set<std::string> codes;
      gboolean ok = tolvane_validate (
          path.c_str (), TOLVANE_VALIDATE_NONE,
          [] (const TolvaneProblem *p, gpointer data) {
            // The severity goes in front of the code, so the sorted map prints errors first, then
            // hints, then warnings.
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
      // The message is evaluated only when the check fails, which is when entry is NULL and error
      // is set.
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
  // The program is not searched on PATH here, so it has to be the full path that other_validator()
  // found. A failure to start gives nullopt, which callers must keep apart from a verdict.
  if (!g_spawn_sync (NULL, const_cast<gchar **> (argv), NULL,
                     G_SPAWN_STDERR_TO_DEV_NULL, NULL, NULL, &out, NULL,
                     &status, NULL))
    return std::nullopt;
  *output = out != NULL ? out : "";
  // Only a normal exit with status 0 means valid. Exit status 1 gives true, and so does an end by
  // a signal.
  return !(WIFEXITED (status) && WEXITSTATUS (status) == 0);
}

// The program's full path, or "" when it is not installed, on which the comparing tests skip
// themselves.
std::string
other_validator ()
{
  g_autofree gchar *found = g_find_program_in_path ("desktop-file-validate");
  return found != NULL ? found : "";
}

// Where the two judge a file otherwise, the rule that decides, found in
// the file itself, so that any corpus can be compared: the errors
// desktop-file-validate gives under version 1.4's rules that version 1.5
// lifts, by a piece of its message; and the errors here for rules it does
// not check, by code.
const std::pair<const char *, const char *> kVersion15[] = {
  { "key \"SingleMainWindow\"", "SingleMainWindow, a key of version 1.5" },
  { "value \"1.5\" for key \"Version\"", "Version=1.5" },
};

// Looked up by named_rule() with the codes of our errors. A code without a row here counts as
// unexplained, so a new error that the other program does not check needs its own row.
const std::map<std::string, std::string> kUnchecked = {
  { "nul-byte", "a NUL byte, past which GKeyFile reads no line" },
  { "invalid-escape", "an escape GKeyFile refuses in a value" },
  { "no-desktop-entry-group", "no Desktop Entry group: it does not load" },
  { "missing-exec", "Exec, required of an application" },
  { "missing-url", "URL, required of a link" },
  { "unsupported-encoding", "an Encoding other than UTF-8" },
  { "non-ascii-string", "a value of type string is ASCII" },
  { "control-character", "a value holds no control character" },
  { "empty-value", "an empty Exec, TryExec, Path or URL" },
  { "invalid-mime-type", "a MIME type is media/subtype" },
  { "invalid-interface-name", "Implements lists D-Bus interface names" },
  { "localized-key-not-localestring", "a translated key of the application "
                                      "section" },
  { "exec-field-code-in-quotes", "the Exec line's strict rules" },
  { "exec-list-code-not-alone", "the Exec line's strict rules" },
  { "exec-equals-in-program", "the Exec line's strict rules" },
  { "exec-empty", "the Exec line's strict rules" },
  { "exec-reserved-character", "the Exec line's strict rules" },
  { "exec-too-long", "the Exec line's strict rules" },
};

// desktop-file-validate's error lines for @path, without the file's name.
std::vector<std::string>
error_lines (const std::string &output)
{
  std::vector<std::string> errors;
  g_auto (GStrv) lines = g_strsplit (output.c_str (), "\n", -1);
  // Lines without ": error: ", such as warnings, are dropped. Skipping two characters removes the
  // ": " as well, so "a.desktop: error: text" becomes "error: text".
  for (gchar **line = lines; *line != NULL; line++)
    if (const char *at = strstr (*line, ": error: "))
      errors.emplace_back (at + 2);
  return errors;
}

// Why the two judge @path otherwise, or "" when no rule decides.
std::string
named_rule (const std::string &path, bool theirs_invalid,
            const std::string &output)
{
  std::string why;
  // Called only for a disagreement, so exactly one side says invalid. Their errors are explained
  // through kVersion15, ours through kUnchecked.
  if (theirs_invalid)
    {
      for (const std::string &error : error_lines (output))
        {
          // Each error line must match a piece of some rule; a single unexplained line makes the
          // whole disagreement unexplained.
          const char *rule = NULL;
          for (const auto &[piece, name] : kVersion15)
            if (error.find (piece) != std::string::npos)
              rule = name;
          if (rule == NULL)
            return "";
          // Several errors may come from one rule, which is then named once.
          if (why.find (rule) == std::string::npos)
            why += std::string (why.empty () ? "" : "; ") + rule;
        }
      // Still "" when the program failed the file without printing an error line, which the caller
      // reports as a disagreement without a rule.
      return why;
    }
  // The file is validated a second time to collect its error codes. Warnings and hints are left
  // out, as they do not decide the verdict.
  std::set<std::string> codes;
  tolvane_validate (
      path.c_str (), TOLVANE_VALIDATE_NONE,
      [] (const TolvaneProblem *p, gpointer data) {
        if (p->severity == TOLVANE_PROBLEM_ERROR)
          static_cast<std::set<std::string> *> (data)->insert (p->code);
      },
      &codes, NULL);
  // Again all codes have to be known. The set yields them sorted and without repeats, so the
  // joined text is the same on each run.
  for (const std::string &code : codes)
    {
      auto rule = kUnchecked.find (code);
      if (rule == kUnchecked.end ())
        return "";
      why += (why.empty () ? "" : "; ") + code + ": " + rule->second;
    }
  return why;
}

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
  int disagree = 0;
  for (const std::string &path : files)
    {
      std::string output;
      std::optional<bool> invalid = other_invalid (program, path, &output);
      // An ASSERT, since a program that cannot be started would fail for each file of the corpus
      // in the same way.
      ASSERT_TRUE (invalid.has_value ()) << "cannot run " << program;
      // Inverted, so that both flags mean "invalid" and can be compared directly. A file that
      // cannot be read also counts as invalid here.
      bool ours = !tolvane_validate (path.c_str (), TOLVANE_VALIDATE_NONE, NULL,
                                     NULL, NULL);
      if (*invalid == ours)
        continue;
      disagree++;
      std::string rule = named_rule (path, *invalid, output);
      if (rule.empty ())
        ADD_FAILURE () << escaped (path) << ": desktop-file-validate calls it "
                       << (*invalid ? "invalid" : "valid") << ", this "
                       << (ours ? "invalid" : "valid")
                       << ", and no rule is named for it\n"
                       << output;
      else
        printf ("%s: %s calls it invalid: %s\n", path.c_str (),
                *invalid ? "desktop-file-validate" : "this validator",
                rule.c_str ());
    }
  printf ("%d of %zu files judged otherwise\n", disagree, files.size ());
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
  auto compare = [&] (const std::string &name, const std::string &text,
                      const std::string &file, const std::string &differs) {
    // Each row gets a folder of its own, so many rows can share one file name without overwriting
    // each other.
    std::string path = tree.file (case_name (name) + "/" + file, text);
    std::string output;
    std::optional<bool> invalid = other_invalid (program, path, &output);
    // Inside the lambda this returns from the lambda only, so the remaining rows are still
    // compared.
    ASSERT_TRUE (invalid.has_value ()) << "cannot run " << program;
    bool ours = !tolvane_validate (path.c_str (), TOLVANE_VALIDATE_NONE, NULL,
                                   NULL, NULL);
    // A named difference may close: a later desktop-file-validate learns
    // rules (version 1.5, interface names), so agreement is only noted.
    if (*invalid == ours)
      {
        if (!differs.empty ())
          std::cout << name << ": both agree now, though the row names "
                    << differs << "\n";
        return;
      }
    // Reached only when the verdicts differ, and then the row has to name the rule.
    EXPECT_NE (differs, "") << name << ": desktop-file-validate calls it "
                            << (*invalid ? "invalid" : "valid") << ", this "
                            << (ours ? "invalid" : "valid") << "\n"
                            << output;
  };
  for (const Broken &b : broken_entries ())
    compare (b.name, b.text, b.file, b.differs);
  // differs may be nullptr, from which no std::string can be built, so it is passed as "".
  for (const Good &g : good_entries ())
    compare (g.name, g.text, g.file, g.differs ? g.differs : "");
}
} // namespace
