// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// The real-world desktop entries that tests and benchmarks read: every
// PACKAGE/NAME.desktop below a root folder, sorted.
#pragma once

#include <glib.h>

#include <algorithm>
#include <string>
#include <vector>

inline std::vector<std::string>
corpus_paths (const std::string &root)
{
  std::vector<std::string> out;
  g_autoptr (GDir) top = g_dir_open (root.c_str (), 0, NULL);
  while (const char *package = top ? g_dir_read_name (top) : NULL)
    {
      g_autofree gchar *sub = g_build_filename (root.c_str (), package, NULL);
      g_autoptr (GDir) dir = g_dir_open (sub, 0, NULL);
      while (const char *name = dir ? g_dir_read_name (dir) : NULL)
        if (g_str_has_suffix (name, ".desktop"))
          {
            g_autofree gchar *path = g_build_filename (sub, name, NULL);
            out.emplace_back (path);
          }
    }
  std::sort (out.begin (), out.end ());
  return out;
}
