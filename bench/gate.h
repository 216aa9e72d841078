// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The performance gate's verdict, from what callgrind counted. Two figures
// of each piece of work are exact: the instructions executed outside GLib
// and the C library (in the program and the library), and the calls made
// into those, by function and count. Neither depends on where strings fall
// in memory, so neither moves with the paths, the environment or the core;
// what GLib and the C library execute does.
//
// When the library makes the very GLib calls that raw GKeyFile makes for
// the same work, its cost over raw GKeyFile is its extra instructions
// outside them: the gate holds the calls to exactly raw's, and the extra
// instructions to a budget.
#pragma once

#include <map>
#include <string>
#include <vector>

// One counted section: a piece of work by one contender.
struct Section
{
  double units; // files scanned, or queries asked
  double own;   // instructions in the program and the library
  std::map<std::string, double> calls; // into GLib and libc, by callee
};

// By "WORK/CONTENDER", e.g. "query-bool/library".
using Counts = std::map<std::string, Section>;

struct Rule
{
  const char *work; // "scan-path", "query-text", ...
  const char *label;
  // The old limit on the library's instructions over raw GKeyFile's, and
  // raw GKeyFile's instructions per unit that it is applied to.
  double limit, raw;
  // Whether each unit makes an entry: its record, a reference on the key
  // file and the matching release are calls raw GKeyFile has no use for.
  bool makes_entry;
};

extern const Rule rules[8];

// The calls that making and releasing one entry adds.
extern const std::map<std::string, double> entry_calls;

enum class Verdict
{
  met,
  missed,
  not_run // a section was not counted
};

struct Row
{
  const Rule *rule;
  double extra;       // the library's own less raw's, per unit
  double budget;      // (limit - 1) * raw, in instructions
  std::string excess; // the calls that differ from raw's, per unit
  Verdict verdict;
};

// Each rule against the library's section and raw GKeyFile's.
std::vector<Row> judge (const Counts &counts);

// Prints the table and the verdict line; true when every row is met.
bool report (const std::vector<Row> &rows);
