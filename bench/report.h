// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The tables both benchmark programs print: one row per measure, the
// library's figure against another figure in the same unit, their ratio
// and what it should be. Printed for people, written as JSON for tools.
#pragma once

#include <map>
#include <string>
#include <vector>

struct Target
{
  enum Kind
  {
    report, // a figure to read, with no bound
    at_most,
    at_least
  } kind;
  double bound;
};

enum class Verdict
{
  report,
  met,
  missed,
  not_run // a figure is missing: skipped or filtered out
};

struct Row
{
  std::string measure;
  double figure; // the library's; NaN when not measured
  std::string unit;
  std::string against;
  double against_figure; // NaN when not measured
  Target target;

  double ratio () const { return figure / against_figure; }
  Verdict verdict () const;
};

struct Report
{
  const char *title; // heads the measure column
  std::vector<Row> rows;
  // The measured figures behind the rows, by workload name.
  std::map<std::string, double> figures;
  size_t files;
};

// NaN: what a lookup of a figure that was never measured gives.
double missing ();

// The figure measured for @name, or missing().
double figure_of (const std::map<std::string, double> &figures,
                  const std::string &name);

void print_report (const Report &report);

// Writes @report to @path through json-glib; false, with a message, when
// it cannot.
bool write_report (const Report &report, const char *path);
