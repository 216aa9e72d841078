// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "suite.h"

namespace
{
// The zero is never compared: the verdict, the target text and the JSON all look at the kind
// first.
const Target report_only{ Target::report, 0 };

// A workload that was skipped or filtered out gives NaN, which survives the divisions by the
// callers and makes the row "not run". A misspelt name would look the same.
double
ns (const Figures &f, const std::string &name)
{
  return figure_of (f.ns, name);
}

void
add_scans (Report &r, const Figures &f)
{
  const Contender &lib = contender (Who::library);
  double files = (double) r.files;
  for (const SourceInfo &s : sources)
    {
      std::string what = std::string ("scan from ") + s.label + ", per file";
      // From nanoseconds for the whole corpus to microseconds for one file: 5,000,000 ns over 100
      // files is 50 us.
      double mine = ns (f, scan_name (s, lib)) / files / 1000;
      for (Who who : { Who::raw, Who::gio })
        {
          const Contender &c = contender (who);
          // Instructions, not time, hold the library to raw GKeyFile: see
          // the performance gate.
          Target t =
              who == Who::gio ? Target{ Target::at_most, 0.60 } : report_only;
          r.rows.push_back ({ what, mine, "us", c.label,
                              ns (f, scan_name (s, c)) / files / 1000, t });
        }
    }
}

void
add_queries (Report &r, const Figures &f)
{
  // Each family yields one row, the library against raw GKeyFile, with room for 5% more time: 105
  // ns against 100 ns is still met.
  for (const QueryFamily &q : query_families)
    r.rows.push_back ({ q.label,
                        ns (f, query_name (q, contender (Who::library))),
                        "ns",
                        contender (Who::raw).label,
                        ns (f, query_name (q, contender (Who::raw))),
                        { Target::at_most, 1.05 } });
}

// Construction per byte should not grow with size, nor queries with the
// number of groups; the library adds nothing to GKeyFile's construction.
void
add_scale (Report &r, const Figures &f)
{
  // Dividing by the input's size makes different sizes comparable. If 1 KiB costs 10 ns a byte,
  // the linear bound lets the larger inputs cost up to 15 ns a byte; quadratic growth would go far
  // past that.
  auto per_byte = [&f] (ScaleWork w, const ScaleInput &in) {
    return ns (f, scale_name (w, in)) / (double) in.bytes;
  };
  const Target linear{ Target::at_most, 1.5 }, as_glib{ Target::at_most, 1.05 };
  double small = per_byte (ScaleWork::construct, size_1k);
  r.rows.push_back ({ "construct 100 KiB, per byte",
                      per_byte (ScaleWork::construct, size_100k), "ns",
                      "1 KiB, per byte", small, linear });
  double big = per_byte (ScaleWork::construct, size_10m);
  r.rows.push_back ({ "construct 10 MiB, per byte", big, "ns",
                      "1 KiB, per byte", small, linear });
  r.rows.push_back ({ "construct 10 MiB, per byte", big, "ns",
                      "raw GKeyFile, 10 MiB",
                      per_byte (ScaleWork::construct_raw, size_10m), as_glib });
  // Both sides parse the same text, so the totals are compared directly, without dividing by
  // bytes.
  r.rows.push_back (
      { "construct 100,000 groups",
        ns (f, scale_name (ScaleWork::construct, groups_100k)) / 1000, "us",
        "raw GKeyFile",
        ns (f, scale_name (ScaleWork::construct_raw, groups_100k)) / 1000,
        as_glib });
  // From 10 to 100,000 groups is a factor of 10,000, so a query that walked through all the groups
  // would far exceed the allowed 1.5.
  r.rows.push_back (
      { "5 queries, 100,000 groups",
        ns (f, scale_name (ScaleWork::queries, groups_100k)), "ns", "10 groups",
        ns (f, scale_name (ScaleWork::queries, groups_10)), linear });
}

// Each thread's throughput with the most threads, against one thread's.
void
add_threads (Report &r, const Figures &f)
{
  for (const ThreadWorkload &t : thread_workloads)
    {
      std::string what = std::string ("per thread: ") + t.label;
      // Both stay missing when the workload did not run, and the row is still added, so the table
      // shows "not run" instead of leaving it out.
      double most = missing (), one = missing ();
      auto it = f.per_thread.find (thread_name (t));
      if (it != f.per_thread.end ())
        {
          // The inner map is ordered by thread count, so its last element is the run with the most
          // threads. A workload entered in per_thread must have at least one count, or rbegin()
          // has nothing to point at.
          what +=
              ", " + std::to_string (it->second.rbegin ()->first) + " threads";
          most = it->second.rbegin ()->second;
          // When one thread is also the largest count, both figures are the same and the ratio is
          // 1.
          auto single = it->second.find (1);
          one = single == it->second.end () ? missing () : single->second;
        }
      r.rows.push_back ({ what, most, "items/s", "1 thread", one, t.target });
    }
}

void
add_memory (Report &r, const Holding &h)
{
  // The value of Who is the index into the array, so whoever fills Holding has to use the same
  // order, and a further contender needs a larger array.
  const Memory &mine = h.of[(int) Who::library];
  double files = (double) r.files;
  std::string held = " holding " + std::to_string (r.files) + " at once";
  for (Who who : { Who::raw, Who::gio })
    {
      const Memory &theirs = h.of[(int) who];
      // Heap is divided by the number of files, while RSS is shown as the growth of the whole
      // child: it moves in whole pages, too coarse for a single entry, and carries no bound. Only
      // raw GKeyFile limits the heap, at 1% more: 10,100 bytes against 10,000 is still met.
      r.rows.push_back (
          { "heap per entry" + held, mine.heap_bytes / files, "bytes",
            contender (who).label, theirs.heap_bytes / files,
            who == Who::raw ? Target{ Target::at_most, 1.01 } : report_only });
      r.rows.push_back ({ "RSS growth" + held, mine.rss_kib, "KiB",
                          contender (who).label, theirs.rss_kib, report_only });
    }
}
} // namespace

Report
suite_report (const Figures &figures, const Holding &holding, size_t files)
{
  // The file count has to be set here, since add_scans and add_memory divide by r.files.
  Report r{ "time and memory", {}, figures.ns, files };
  // The per-thread figures join the same flat map, with the count added to the name, as in
  // "name/threads:4", so the JSON lists each thread count separately.
  for (const auto &kv : figures.per_thread)
    for (const auto &n : kv.second)
      r.figures[kv.first + "/threads:" + std::to_string (n.first)] = n.second;
  // The order of these calls is the order of the rows in the table and in the JSON.
  add_scans (r, figures);
  add_queries (r, figures);
  add_scale (r, figures);
  add_threads (r, figures);
  add_memory (r, holding);
  return r;
}
