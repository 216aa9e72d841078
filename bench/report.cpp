// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "report.h"

#include <json-glib/json-glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
const char *
verdict_name (Verdict v)
{
  switch (v)
    {
    case Verdict::met:
      return "met";
    case Verdict::missed:
      return "MISSED";
    case Verdict::not_run:
      return "not run";
    case Verdict::report:
      // A row without a bound gets an empty verdict, both in the table and in the JSON.
      break;
    }
  return "";
}

// @v in @format, "-" when it was not measured.
std::string
number (const char *format, double v)
{
  if (std::isnan (v))
    return "-";
  char text[64];
  snprintf (text, sizeof text, format, v);
  return text;
}

std::string
target_text (const Target &t)
{
  if (t.kind == Target::report)
    return "";
  // The bound is shown with two decimals, so at_most 1.5 reads "<= 1.50"; a bound with finer steps
  // would be rounded here but not in the verdict.
  return (t.kind == Target::at_most ? "<= " : ">= ") + number ("%.2f", t.bound);
}

// Whole numbers with thousands grouped, small ones with three decimals.
std::string
figure_text (double v)
{
  // NaN takes this branch so that number() turns it into "-". The limit applies to the magnitude
  // before rounding, so 99.9996 still prints as "100.000".
  if (std::isnan (v) || std::fabs (v) < 100)
    return number ("%.3f", v);
  std::string digits = number ("%.0f", v), out;
  for (size_t i = 0; i < digits.size (); i++)
    {
      size_t left = digits.size () - i;
      // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one with 6
      // left and one with 3 left, giving 1,234,567. The check for a minus sign keeps -123456 from
      // becoming -,123,456.
      if (i > 0 && left % 3 == 0 && digits[i - 1] != '-')
        out += ',';
      out += digits[i];
    }
  return out;
}

void
add_number (JsonBuilder *b, const char *member, double v)
{
  json_builder_set_member_name (b, member);
  // JSON has no notation for NaN or infinity, so a figure that was not measured, or a ratio over
  // zero, is written as null.
  if (std::isnan (v) || std::isinf (v))
    json_builder_add_null_value (b);
  else
    json_builder_add_double_value (b, v);
}

void
add_string (JsonBuilder *b, const char *member, const std::string &v)
{
  json_builder_set_member_name (b, member);
  json_builder_add_string_value (b, v.c_str ());
}
} // namespace

Verdict
Row::verdict () const
{
  // Tested before the bounds because a comparison with NaN is false and would count as missed. It
  // also comes before the kind, so a row without a bound still says "not run" when either figure
  // is missing. Zero over zero ends here too, while a positive figure over zero is infinite and
  // goes on to the bounds.
  double r = ratio ();
  if (std::isnan (r))
    return Verdict::not_run;
  switch (target.kind)
    {
    case Target::at_most:
      return r <= target.bound ? Verdict::met : Verdict::missed;
    case Target::at_least:
      return r >= target.bound ? Verdict::met : Verdict::missed;
    case Target::report:
      break;
    }
  return Verdict::report;
}

double
missing ()
{
  return NAN;
}

double
figure_of (const std::map<std::string, double> &figures,
           const std::string &name)
{
  // find() leaves the map as it is and tells an absent name from a measured zero.
  auto it = figures.find (name);
  return it == figures.end () ? missing () : it->second;
}

void
print_report (const Report &report)
{
  int width = (int) strlen (report.title);
  // The length of the heading "against", which is the least that column can be.
  int against_width = 7;
  for (const Row &r : report.rows)
    {
      width = std::max (width, (int) r.measure.size ());
      against_width = std::max (against_width, (int) r.against.size ());
    }
  // The heading and the rows use the same format string, so a change to a column's width has to be
  // made in both. The empty headings stand over the units and the verdict.
  printf ("\n%-*s %14s %-7s  %-*s %14s %8s  %-8s %s\n", width, report.title,
          "library", "", against_width, "against", "", "ratio", "target", "");
  for (const Row &r : report.rows)
    printf ("%-*s %14s %-7s  %-*s %14s %8s  %-8s %s\n", width,
            r.measure.c_str (), figure_text (r.figure).c_str (),
            r.unit.c_str (), against_width, r.against.c_str (),
            figure_text (r.against_figure).c_str (),
            number ("%.3f", r.ratio ()).c_str (),
            target_text (r.target).c_str (), verdict_name (r.verdict ()));
}

bool
write_report (const Report &report, const char *path)
{
  g_autoptr (JsonBuilder) b = json_builder_new ();
  json_builder_begin_object (b);
  json_builder_set_member_name (b, "files");
  json_builder_add_int_value (b, (gint64) report.files);
  json_builder_set_member_name (b, "rows");
  json_builder_begin_array (b);
  for (const Row &r : report.rows)
    {
      json_builder_begin_object (b);
      add_string (b, "measure", r.measure);
      add_number (b, "library", r.figure);
      add_string (b, "unit", r.unit);
      add_string (b, "against", r.against);
      add_number (b, "against_figure", r.against_figure);
      add_number (b, "ratio", r.ratio ());
      add_string (b, "target", target_text (r.target));
      // Without a bound the member is written as null, so that a tool does not take the
      // placeholder in Target for a limit of zero.
      add_number (b, "bound",
                  r.target.kind == Target::report ? missing ()
                                                  : r.target.bound);
      // The verdict is stored as the same text the table shows, so renaming one in verdict_name
      // also changes the JSON.
      add_string (b, "verdict", verdict_name (r.verdict ()));
      json_builder_end_object (b);
    }
  json_builder_end_array (b);
  json_builder_set_member_name (b, "figures");
  json_builder_begin_object (b);
  for (const auto &kv : report.figures)
    add_number (b, kv.first.c_str (), kv.second);
  json_builder_end_object (b);
  json_builder_end_object (b);

  g_autoptr (JsonGenerator) gen = json_generator_new ();
  g_autoptr (JsonNode) root = json_builder_get_root (b);
  json_generator_set_root (gen, root);
  json_generator_set_pretty (gen, TRUE);
  g_autoptr (GError) error = NULL;
  if (!json_generator_to_file (gen, path, &error))
    {
      // json-glib sets the error whenever it returns FALSE, so the message can be read without a
      // check.
      fprintf (stderr, "cannot write %s: %s\n", path, error->message);
      return false;
    }
  return true;
}
