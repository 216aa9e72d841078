// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "gate.h"

#include <glib.h>

#include <cmath>
#include <cstdio>

// raw: GKeyFile's instructions per file of the shared corpus or per query,
// the lowest over a dozen layouts on Debian 12 (GLib 2.74.6, x86_64). They
// only turn each limit into a budget, and are not measured again: GLib's
// own count moves with where its strings fall in memory.
const Rule rules[8] = {
  { "scan-path", "launcher scan from paths, per file", 1.01, 310000, true },
  { "scan-buffer", "launcher scan from buffers, per file", 1.01, 309000, true },
  { "query-text", "text query", 1.02, 1566, false },
  { "query-list", "list query", 1.02, 1734, false },
  { "query-bool", "boolean query", 1.02, 801, false },
  { "query-translated", "translated query", 1.02, 17480, false },
  { "query-app-cached", "application query, group cached", 1.05, 995, false },
  { "query-app-absent", "application query, no application group", 1.20, 488,
    false },
};

// Counts are per unit: excess multiplies them by the units of a section, so a scan of 100 files is
// allowed 100 more calls of each callee here than raw makes.
const std::map<std::string, double> entry_calls = {
  { "g_malloc", 1 },
  { "g_free", 1 },
  { "g_key_file_ref", 1 },
  { "g_key_file_unref", 1 },
};

namespace
{
// The library's calls less raw GKeyFile's (and the entry's), per unit;
// empty when they are the same.
std::string
excess (const Rule &rule, const Section &library, const Section &raw)
{
  // Works on a copy, in which a callee that only raw calls starts at zero and turns negative, so
  // calls the library saves are reported as well as those it adds.
  std::map<std::string, double> diff = library.calls;
  for (const auto &[callee, n] : raw.calls)
    diff[callee] -= n;
  if (rule.makes_entry)
    for (const auto &[callee, n] : entry_calls)
      diff[callee] -= n * library.units;
  std::string text;
  // Whole counts are exact in a double, so no tolerance is needed. Over 100 files, 300 calls of
  // g_free less raw's 200 and the entry's 100 leave zero and no text; 400 calls would leave "+1
  // g_free".
  for (const auto &[callee, n] : diff)
    if (n != 0)
      {
        g_autofree gchar *item =
            g_strdup_printf ("%s%+g %s", text.empty () ? "" : ", ",
                             n / library.units, callee.c_str ());
        text += item;
      }
  return text;
}
} // namespace

std::vector<Row>
judge (const Counts &counts)
{
  std::vector<Row> rows;
  for (const Rule &rule : rules)
    {
      // The row starts as not run and stays so unless both sides were counted. The budget is
      // rounded down: query-bool gets 0.02 * 801 = 16.02, so 16, and query-app-absent 0.20 * 488 =
      // 97.6, so 97. Adding 1e-6 keeps a product that rounding left just below a whole number from
      // losing one.
      Row row{ &rule, NAN, std::floor ((rule.limit - 1) * rule.raw + 1e-6), "",
               Verdict::not_run };
      auto library = counts.find (std::string (rule.work) + "/library");
      auto raw = counts.find (std::string (rule.work) + "/raw");
      // Totals are subtracted before the division, which is only meaningful when both sides did
      // the same number of units, and that number must not be zero.
      if (library != counts.end () && raw != counts.end () &&
          library->second.units > 0 &&
          library->second.units == raw->second.units)
        {
          row.extra =
              (library->second.own - raw->second.own) / library->second.units;
          row.excess = excess (rule, library->second, raw->second);
          // Reaching the budget exactly still passes, and so does a negative extra, but a single
          // differing call misses however few the instructions.
          row.verdict = row.extra <= row.budget && row.excess.empty ()
                            ? Verdict::met
                            : Verdict::missed;
        }
      rows.push_back (row);
    }
  return rows;
}

bool
report (const std::vector<Row> &rows)
{
  printf ("%-40s %13s %7s %6s %6s  %-16s %s\n", "instructions", "extra",
          "budget", "ratio", "limit", "GLib calls", "verdict");
  int missed = 0, not_run = 0;
  for (const Row &row : rows)
    {
      const Rule &rule = *row.rule;
      // The extra of such a row is NAN, so dashes are printed for it and for the ratio, and the
      // row is counted apart from the missed ones.
      if (row.verdict == Verdict::not_run)
        {
          printf ("%-40s %13s %7.0f %6s %6.2f  %-16s %s\n", rule.label, "-",
                  row.budget, "-", rule.limit, "-", "NOT MEASURED");
          not_run++;
          continue;
        }
      // The ratio the budget stands for.
      double ratio = 1 + row.extra / rule.raw;
      // Without an excess the column names the baseline that was matched, which includes the
      // entry's own calls for the scan rules.
      std::string calls = !row.excess.empty () ? row.excess
                          : rule.makes_entry   ? "raw's + entry's"
                                               : "raw's";
      printf ("%-40s %13.3f %7.0f %6.3f %6.2f  %-16s %s\n", rule.label,
              row.extra, row.budget, ratio, rule.limit, calls.c_str (),
              row.verdict == Verdict::met ? "met" : "FAILED");
      missed += row.verdict == Verdict::missed;
    }
  int n = (int) rows.size ();
  // Both failure lines can appear in one report, and an unmeasured row fails the gate just as a
  // missed one does.
  if (missed > 0)
    printf ("gate: FAILED, %d of %d rows past their budget or calls\n", missed,
            n);
  if (not_run > 0)
    printf ("gate: FAILED, %d of %d rows not measured\n", not_run, n);
  if (missed + not_run == 0)
    printf ("gate: passed, all %d rows within their budgets, with raw "
            "GKeyFile's calls\n",
            n);
  return missed + not_run == 0;
}
