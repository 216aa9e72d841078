// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// libFuzzer target, over the seeds and dictionary of fuzz-entry: loads the
// input through the launcher library, which leaves out the lines GKeyFile
// would forget, and plainly through GKeyFile, with comments and
// translations kept or not, and aborts on the first question of either
// library that the two loads answer differently, or a refusal that is
// not GKeyFile's own (common/load-same.h asks them all). The process's
// languages include a modifier and a region, so that translations are
// both kept and forgotten.
#include "fuzz.h"
#include "load-same.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

extern "C" int
LLVMFuzzerInitialize (int *, char ***)
{
  g_log_set_writer_func (silent, NULL, NULL);
  g_setenv ("LANGUAGE", "de_DE:sr@latin:fr", TRUE);
  g_setenv ("XDG_CURRENT_DESKTOP", "GNOME:KDE", TRUE);
  return 0;
}

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  const char *text = reinterpret_cast<const char *> (data);
  for (GKeyFileFlags flags : load_same::kFlags)
    {
      std::string difference = load_same::data_difference (text, size, flags);
      if (!difference.empty ())
        {
          fprintf (stderr, "flags %d:\n%s\n", flags, difference.c_str ());
          abort ();
        }
    }
  return 0;
}
