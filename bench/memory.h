// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The memory probe: what holding an entry for every corpus file at once
// costs each contender.
#pragma once

#include "contenders.h"

struct Memory
{
  // NaN when not measured.
  double heap_bytes, rss_kib;
};

// Loads every file of @files from its path and holds them all, in a child
// process so that each contender starts from the same heap.
Memory measure_holding (const Contender &c, const std::vector<File> &files);
