// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// libFuzzer target, over the seeds and dictionary of fuzz-entry: parses
// the input with only the lines of the keys the MIME rules ask, and
// whole, and aborts where the two differ: one loads and the other not, or
// a key they ask answers otherwise (common/load-same.h asks them). The
// parse is load.cpp's own, hidden in the shared library, so the target
// links its object.
#include "fuzz.h"
#include "load-keys.h"
#include "load-same.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

extern "C" int
LLVMFuzzerInitialize (int *, char ***)
{
  g_log_set_writer_func (silent, NULL, NULL);
  return 0;
}

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  if (size > TOLVANE_ENTRY_MAX_SIZE)
    return 0;
  using load_same::keys_answers;
  const char *text = reinterpret_cast<const char *> (data);
  std::string whole =
      keys_answers (tolvane_entry_load_data (text, size, G_KEY_FILE_NONE, NULL),
                    tolvane_mime_keys);
  // The parse overwrites its text, which ends with a NUL as a read's does.
  std::string copy (text, size);
  std::string kept = keys_answers (
      tolvane_entry_parse_keys (&copy[0], size, tolvane_mime_keys),
      tolvane_mime_keys);
  if (whole != kept)
    {
      fprintf (stderr, "whole:\n%s\nkeys only:\n%s\n", whole.c_str (),
               kept.c_str ());
      abort ();
    }
  return 0;
}
