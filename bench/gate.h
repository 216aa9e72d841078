// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The performance gate's verdict on what callgrind counted. Two figures are
// exact whatever the paths, environment or core: the instructions outside
// GLib and the C library, and the calls into those. So the library must
// make raw GKeyFile's calls for the same work, and its extra instructions
// outside them stay within a budget. The launcher library reaches the
// answers of plain GLib code by other calls (it reads a file itself, and
// sorts its walk), so its row compares every instruction, GLib's and
// libc's included, with what that plain code executes.
#pragma once

#include <glib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// One counted piece of work by one contender.
struct Section
{
  double units; // files scanned or queries asked
  double own;   // instructions in the program and the library
  std::map<std::string, double> calls; // into GLib and libc, by callee
  double whole = 0; // every instruction, GLib's and libc's too
  // Every instruction of the uncounted run just before, on a whole row:
  // none, and the count starts from the heap of whatever ran before it.
  double warm_up = 0;
};

// By "WORK/CONTENDER", e.g. "query-bool/library".
using Counts = std::map<std::string, Section>;

struct Rule
{
  const char *work, *label;
  // The limit on the ratio to raw GKeyFile, and raw's instructions per unit
  // (the lowest over a dozen layouts, GLib 2.74.6 on x86_64, the shared
  // corpus), which set the budget.
  double limit, raw;
  // Each unit makes an entry, whose calls raw GKeyFile has no use for.
  bool makes_entry;
  // Each unit loads a file from its path.
  bool loads_path = false;
  // Judged on every instruction against raw's as measured (raw above is
  // unused), whatever the calls: the work is the same, the route is not.
  bool whole = false;
};

inline const Rule rules[] = {
  { "scan-path", "launcher scan from paths, per file", 1.01, 310000, true,
    true },
  { "scan-buffer", "launcher scan from buffers, per file", 1.01, 309000, true },
  { "query-text", "text query", 1.02, 1566, false },
  { "query-list", "list query", 1.02, 1734, false },
  { "query-bool", "boolean query", 1.02, 801, false },
  { "query-translated", "translated query", 1.02, 17480, false },
  { "query-app-cached", "application query, group cached", 1.05, 995, false },
  { "query-app-absent", "application query, no application group", 1.20, 488,
    false },
  // A launcher's reason to be is speed: at most 0.60 of GLib alone.
  { "launcher-scan", "launcher library's folder scan, per file", 0.60, 0, false,
    false, true },
};

// The record, and the reference on the key file, with their release.
inline const std::map<std::string, double> entry_calls = {
  { "g_malloc", 1 },
  { "g_free", 1 },
  { "g_key_file_ref", 1 },
  { "g_key_file_unref", 1 },
};
// A load from a path first asks what the path names, so as never to open a
// FIFO.
inline const std::map<std::string, double> path_calls = { { "stat", 1 } };

// The calls per unit that @rule lets the library make beyond raw
// GKeyFile's.
inline std::map<std::string, double>
allowed_calls (const Rule &rule)
{
  std::map<std::string, double> allowed;
  if (rule.makes_entry)
    allowed.insert (entry_calls.begin (), entry_calls.end ());
  if (rule.loads_path)
    allowed.insert (path_calls.begin (), path_calls.end ());
  return allowed;
}

// Raw's instructions per unit that @rule's budget and ratio stand for:
// the rule's own figure, or what @raw counted for a whole row.
inline double
base_of (const Rule &rule, const Section &raw)
{
  return rule.whole ? raw.whole / raw.units : rule.raw;
}

inline double
budget_of (const Rule &rule, const Section &raw)
{
  return std::floor ((rule.limit - 1) * base_of (rule, raw) + 1e-6);
}

// One row of the table.
struct Row
{
  const Rule *rule;
  double extra;      // the library's own (or whole) less raw's, per unit
  double base;       // base_of()
  double budget;     // budget_of()
  std::string calls; // those that differ from raw's (and the entry's)
  const char *verdict;
};

inline std::vector<Row>
judge (const Counts &counts)
{
  std::vector<Row> rows;
  for (const Rule &rule : rules)
    {
      // Not measured unless both sides were counted.
      Row &row = rows.emplace_back (
          Row{ &rule, NAN, rule.raw, NAN, "-", "NOT MEASURED" });
      auto lib = counts.find (std::string (rule.work) + "/library");
      auto raw = counts.find (std::string (rule.work) + "/raw");
      double units = lib != counts.end () ? lib->second.units : 0;
      if (units <= 0 || raw == counts.end () || raw->second.units != units)
        continue;
      row.base = base_of (rule, raw->second);
      row.budget = budget_of (rule, raw->second);
      // A whole row is refused unless both sides were counted and each
      // ran once before its count.
      if (rule.whole && (lib->second.whole <= 0 || raw->second.whole <= 0))
        continue;
      if (rule.whole && (lib->second.warm_up <= 0 || raw->second.warm_up <= 0))
        {
          row.verdict = "NOT WARMED UP";
          continue;
        }
      if (rule.whole)
        {
          row.extra = (lib->second.whole - raw->second.whole) / units;
          row.calls = "not compared";
          row.verdict = row.extra <= row.budget ? "met" : "FAILED";
          continue;
        }
      row.extra = (lib->second.own - raw->second.own) / units;
      row.calls.clear ();
      std::map<std::string, double> diff = lib->second.calls;
      for (const auto &[callee, n] : raw->second.calls)
        diff[callee] -= n;
      for (const auto &[callee, n] : allowed_calls (rule))
        diff[callee] -= n * units;
      for (const auto &[callee, n] : diff)
        if (n != 0)
          {
            g_autofree gchar *item =
                g_strdup_printf ("%s%+g %s", row.calls.empty () ? "" : ", ",
                                 n / units, callee.c_str ());
            row.calls += item;
          }
      bool met = row.extra <= row.budget && row.calls.empty ();
      row.verdict = met ? "met" : "FAILED";
      if (row.calls.empty ())
        row.calls = rule.makes_entry ? "raw's + entry's" : "raw's";
    }
  return rows;
}

// Prints the table and the verdict; true when every row is met.
inline bool
report (const std::vector<Row> &rows)
{
  printf ("%-40s %9s %7s %6s %6s  %-16s %s\n", "instructions", "extra",
          "budget", "ratio", "limit", "GLib calls", "verdict");
  int missed = 0, not_run = 0;
  for (const Row &row : rows)
    {
      // The ratio column is the ratio that the budget stands for.
      printf ("%-40s %9.3f %7.0f %6.3f %6.2f  %-16s %s\n", row.rule->label,
              row.extra, row.budget, 1 + row.extra / row.base, row.rule->limit,
              row.calls.c_str (), row.verdict);
      missed += strcmp (row.verdict, "FAILED") == 0;
      not_run += std::isnan (row.extra);
    }
  if (missed > 0)
    printf ("gate: FAILED, %d of %zu rows past their budget or calls\n", missed,
            rows.size ());
  if (not_run > 0)
    printf ("gate: FAILED, %d of %zu rows not measured or not warmed up\n",
            not_run, rows.size ());
  if (missed + not_run == 0)
    printf ("gate: passed, all %zu rows within their budgets, with raw "
            "GKeyFile's calls where compared\n",
            rows.size ());
  return missed + not_run == 0;
}

// Whether @object, as callgrind names it, is GLib or the C library (with
// its loader), whose instructions are never the library's own: counting
// them would hide the library's cost in what it calls.
inline bool
glib_or_libc (const std::string &object)
{
  g_autofree gchar *base = g_path_get_basename (object.c_str ());
  for (const char *prefix : { "libglib-2.0.so", "libc.so", "ld-linux" })
    if (g_str_has_prefix (base, prefix))
      return true;
  return false;
}
