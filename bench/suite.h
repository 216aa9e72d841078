// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The full suite under Google Benchmark: its workloads registered from the
// tables, and the table of ratios computed from what they measured.
#pragma once

#include "memory.h"
#include "workloads.h"

// Registers every workload that @corpus has enough files for; says which
// are skipped. @corpus must outlive the run.
void register_suite (const Corpus &corpus);

struct Figures
{
  // Wall time per iteration in nanoseconds, by workload name.
  std::map<std::string, double> ns;
  // Items per second on each thread, by workload name and thread count.
  std::map<std::string, std::map<int, double>> per_thread;
};

// Heap and RSS holding every accepted file, by contender.
struct Holding
{
  Memory of[3];
};

Report suite_report (const Figures &figures, const Holding &holding,
                     size_t files);
