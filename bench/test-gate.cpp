// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The gate's verdict on synthetic counts, one named case per fault it must
// catch; then the gate itself on a library with a planted slowdown.
#include "gate.h"
#include "temp-tree.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <functional>

namespace
{
const double files = 100, per_count = 1000;

// Every row met: one instruction a unit more than raw GKeyFile, with its
// calls, which differ from work to work, and the entry's on scans. The
// library's count alone is past every budget, and GDesktopAppInfo's far
// beyond it, so that a gate comparing against the wrong section fails. A
// whole row is met on its whole count alone: there the library's own
// instructions are far past raw's and its calls are others, as the
// launcher library's are.
Counts
within_limits ()
{
  Counts counts;
  for (const Rule &rule : rules)
    {
      std::string work = rule.work;
      double units = rule.makes_entry ? files : per_count;
      std::map<std::string, double> calls = { { "g_call_for_" + work,
                                                3 * units } };
      counts[work + "/raw"] = { units, 5000 * units, calls };
      for (const auto &[callee, n] : allowed_calls (rule))
        calls[callee] += n * units;
      if (rule.makes_entry)
        {
          counts[work + "/gio"] = { units,
                                    1e9 * units,
                                    { { "g_object_new", units } } };
        }
      counts[work + "/library"] = { units, 5001 * units, calls };
      counts[work + "/raw"].whole = 300000 * units;
      counts[work + "/library"].whole = 300001 * units;
      // A whole row's limit is below one: the library at its budget.
      if (rule.whole)
        counts[work + "/library"] = {
          units,
          1e6 * units,
          { { "read", 2 * units } },
          (300000 + budget_of (rule, counts[work + "/raw"])) * units
        };
      // Each side ran once, uncounted, before its count.
      for (const char *side : { "/raw", "/library" })
        counts[work + side].warm_up = counts[work + side].whole;
    }
  return counts;
}

// Puts @work's extra instructions, its own or on a whole row its whole
// count, at its budget and @over more.
std::function<void (Counts &)>
extra (const std::string &work, double over)
{
  return [work, over] (Counts &c) {
    const Section &raw = c[work + "/raw"];
    for (const Rule &rule : rules)
      if (work == rule.work)
        {
          Section &lib = c[work + "/library"];
          (rule.whole ? lib.whole : lib.own) =
              (rule.whole ? raw.whole : raw.own) +
              (budget_of (rule, raw) + over) * raw.units;
        }
  };
}

struct Case
{
  const char *name;
  std::function<void (Counts &)> change;
  const char *work; // the row that changes verdict, or NULL for none
  const char *verdict;
};

const Case cases[] = {
  { "AllWithin", [] (Counts &) {}, NULL, "met" },
  { "ExtraAtBudget", extra ("query-bool", 0), NULL, "met" },
  { "ExtraPastBudget", extra ("query-bool", 1), "query-bool", "FAILED" },
  { "ScanExtraPastBudget", extra ("scan-path", 0.5), "scan-path", "FAILED" },
  { "ExtraCall",
    [] (Counts &c) {
      c["query-text/library"].calls["g_key_file_has_group"] = per_count;
    },
    "query-text", "FAILED" },
  { "MissingCall",
    [] (Counts &c) {
      c["query-translated/library"].calls["g_call_for_query-translated"] -= 1;
    },
    "query-translated", "FAILED" },
  // The calls are compared with raw GKeyFile's, not GDesktopAppInfo's.
  { "GioCallsIgnored",
    [] (Counts &c) { c["scan-buffer/gio"].calls["g_hash_table_new"] = 7; },
    NULL, "met" },
  { "RawCallsCompared",
    [] (Counts &c) { c["scan-buffer/raw"].calls["g_hash_table_new"] = 7; },
    "scan-buffer", "FAILED" },
  // Each work against its own raw count: another work's calls differ.
  { "OwnWorkCompared",
    [] (Counts &c) { c["query-list/raw"] = c["query-text/raw"]; }, "query-list",
    "FAILED" },
  { "ScanWithoutEntry",
    [] (Counts &c) { c["scan-path/library"].calls = c["scan-path/raw"].calls; },
    "scan-path", "FAILED" },
  { "EntryOnlyOnScans",
    [] (Counts &c) {
      for (const auto &[callee, n] : entry_calls)
        c["query-app-cached/library"].calls[callee] += n * per_count;
    },
    "query-app-cached", "FAILED" },
  { "PathCheckOnlyOnPathScans",
    [] (Counts &c) { c["scan-buffer/library"].calls["stat"] += files; },
    "scan-buffer", "FAILED" },
  { "LibraryNotCounted",
    [] (Counts &c) { c.erase ("query-app-absent/library"); },
    "query-app-absent", "NOT MEASURED" },
  { "RawNotCounted", [] (Counts &c) { c.erase ("scan-path/raw"); }, "scan-path",
    "NOT MEASURED" },
  { "NothingCounted", [] (Counts &c) { c["scan-buffer/library"].units = 0; },
    "scan-buffer", "NOT MEASURED" },
  // The launcher scan is judged on every instruction, GLib's included,
  // against 60% of what GLib alone executed.
  { "WholeAtBudget", extra ("launcher-scan", 0), NULL, "met" },
  { "WholePastBudget", extra ("launcher-scan", 0.5), "launcher-scan",
    "FAILED" },
  // Its cost moved out of the library into GLib still counts.
  { "WholeCountsGlib",
    [] (Counts &c) {
      Section &lib = c["launcher-scan/library"];
      lib.own = c["launcher-scan/raw"].own;
      lib.whole *= 1.03;
    },
    "launcher-scan", "FAILED" },
  { "WholeRawNotCounted", [] (Counts &c) { c.erase ("launcher-scan/raw"); },
    "launcher-scan", "NOT MEASURED" },
  // Sections that were made but never counted are not a tie.
  { "WholeCountsNotTaken",
    [] (Counts &c) {
      for (const char *side : { "launcher-scan/raw", "launcher-scan/library" })
        c[side].whole = c[side].warm_up = 0;
    },
    "launcher-scan", "NOT MEASURED" },
  // Without its warm-up a side is charged for the heap that the work
  // before it left.
  { "LibraryNotWarmedUp",
    [] (Counts &c) { c["launcher-scan/library"].warm_up = 0; }, "launcher-scan",
    "NOT WARMED UP" },
  { "RawNotWarmedUp", [] (Counts &c) { c["launcher-scan/raw"].warm_up = 0; },
    "launcher-scan", "NOT WARMED UP" },
};

class Verdicts : public testing::TestWithParam<Case>
{
};

TEST_P (Verdicts, OnlyTheChangedRowMoves)
{
  const Case &c = GetParam ();
  Counts counts = within_limits ();
  c.change (counts);
  std::vector<Row> rows = judge (counts);
  ASSERT_EQ (rows.size (), G_N_ELEMENTS (rules));
  for (const Row &row : rows)
    {
      bool changed = c.work != NULL && std::string (c.work) == row.rule->work;
      EXPECT_STREQ (row.verdict, changed ? c.verdict : "met") << row.rule->work;
    }
  testing::internal::CaptureStdout ();
  bool passed = report (rows);
  std::string table = testing::internal::GetCapturedStdout ();
  EXPECT_EQ (passed, c.work == NULL) << table;
}

INSTANTIATE_TEST_SUITE_P (Gate, Verdicts, testing::ValuesIn (cases),
                          [] (const testing::TestParamInfo<Case> &info) {
                            return std::string (info.param.name);
                          });

// The objects that callgrind names, as this machine and others lay them
// out: only the program and the library may count as the library's own.
TEST (Objects, GlibAndLibcAreNeverOurs)
{
  const struct
  {
    const char *object;
    bool foreign;
  } objects[] = {
    { "/usr/lib/x86_64-linux-gnu/libglib-2.0.so.0.7400.6", true },
    { "/lib/aarch64-linux-gnu/libglib-2.0.so.0", true },
    { "/usr/lib/x86_64-linux-gnu/libc.so.6", true },
    { "/usr/lib64/ld-linux-x86-64.so.2", true },
    { "/lib/ld-linux-aarch64.so.1", true },
    { "/build/src/libtolvane-glib.so.0.1.9", false },
    { "/build/bench/bench-gate", false },
    { "/usr/lib/x86_64-linux-gnu/libcap.so.2", false },
  };
  for (const auto &o : objects)
    EXPECT_EQ (glib_or_libc (o.object), o.foreign) << o.object;
}

// The gate's exit status, table and messages on the corpus of
// TOLVANE_CORPUS.
int
run_gate (const char *gate, const char *dir, std::string &out)
{
  g_autofree gchar *dumps = g_strdup_printf ("--dumps=%s/dumps", dir);
  const char *argv[] = { gate, dumps, NULL };
  g_autofree gchar *stdout_text = NULL, *stderr_text = NULL;
  int status = -1;
  g_autoptr (GError) error = NULL;
  g_spawn_sync (NULL, (char **) argv, NULL, G_SPAWN_DEFAULT, NULL, NULL,
                &stdout_text, &stderr_text, &status, &error);
  out = error ? error->message : std::string (stdout_text) + stderr_text;
  return !error && WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

// The line of @table that starts with @label.
std::string
row_of (const std::string &table, const char *label)
{
  size_t at = table.find (std::string ("\n") + label);
  return at == std::string::npos
             ? ""
             : table.substr (at + 1, table.find ('\n', at + 1) - at - 1);
}

// The same gate, linked with a library whose generic text query also asks
// GKeyFile whether the group exists: every text read pays one more call.
TEST (Gate, PlantedSlowdownFails)
{
  const char *gate = g_getenv ("TOLVANE_GATE");
  const char *planted = g_getenv ("TOLVANE_GATE_PLANTED");
  g_autofree gchar *valgrind = g_find_program_in_path ("valgrind");
  if (gate == NULL || planted == NULL || valgrind == NULL)
    GTEST_SKIP () << "needs valgrind, and TOLVANE_GATE and "
                     "TOLVANE_GATE_PLANTED, which an optimised build without "
                     "sanitizers sets";

  // Ten copies of one file, translated as a real one is, near the size of
  // the shared corpus's median (7 KiB): the launcher library's folder scan
  // is held to 60% of everything GLib alone executes, so its costs per file
  // and per byte weigh here as on real files.
  std::string text = "[Desktop Entry]\nType=Application\nName=App\n"
                     "Exec=app %U\nIcon=app\nCategories=Office;\n"
                     "Terminal=false\nComment=Does things\n"
                     "GenericName=Application\nKeywords=app;thing;\n";
  for (int l = 0; l < 40; l++)
    {
      std::string lang =
          std::string (1, 'a' + l / 26 % 26) + std::string (1, 'a' + l % 26);
      for (const char *key : { "Name", "GenericName", "Comment", "Keywords" })
        text +=
            std::string (key) + "[" + lang + "]=" + key + " in " + lang + ";\n";
    }
  TempTree tree;
  g_setenv ("TOLVANE_CORPUS", tree.dir ("corpus").c_str (), TRUE);
  for (int i = 0; i < 10; i++)
    tree.file ("corpus/app" + std::to_string (i) + ".desktop", text);

  std::string real, slow;
  EXPECT_EQ (run_gate (gate, tree.path ().c_str (), real), 0) << real;
  EXPECT_EQ (run_gate (planted, tree.path ().c_str (), slow), 1) << slow;
  // Only the works that read text through the generic query pay the
  // planted call, once a read: a launcher reads four strings a file. A
  // planted copy that planted nothing fails here.
  const std::map<std::string, int> reads = {
    { "scan-path", 4 },
    { "scan-buffer", 4 },
    { "query-text", 1 },
    { "query-app-cached", 1 },
  };
  for (const Rule &rule : rules)
    {
      auto n = reads.find (rule.work);
      std::string ending = n == reads.end ()
                               ? " met"
                               : "  +" + std::to_string (n->second) +
                                     " g_key_file_has_group FAILED";
      EXPECT_TRUE (g_str_has_suffix (row_of (slow, rule.label).c_str (),
                                     ending.c_str ()))
          << rule.label << " should end with \"" << ending << "\"\n"
          << slow;
    }
  g_autofree gchar *missed =
      g_strdup_printf ("\ngate: FAILED, %zu of %zu rows past", reads.size (),
                       G_N_ELEMENTS (rules));
  EXPECT_NE (slow.find (missed), std::string::npos) << slow;
}
} // namespace

// A skipped case makes Meson show SKIP instead of passing it quietly.
int
main (int argc, char **argv)
{
  testing::InitGoogleTest (&argc, argv);
  int failed = RUN_ALL_TESTS ();
  make_report_utf8 ();
  if (failed == 0 && testing::UnitTest::GetInstance ()->skipped_test_count ())
    return 77;
  return failed;
}
