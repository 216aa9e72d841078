// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

// libFuzzer target, over the seeds and dictionary of fuzz-entry: validates
// the input, with and without hints and deprecated warnings, and aborts
// where the answers break a promise of the reference:
// - an input that passes loads;
// - the result is TRUE exactly when no problem is an error, whatever the
//   flags leave out (they leave out no error);
// - every problem has a line and a column from 1, a code and a message,
//   and the problems come in the order of the text.
#include "fuzz.h"
#include "tolvane-launcher.h"

#include <stdint.h>
#include <stdlib.h>

namespace
{
struct Seen
{
  guint line = 1, column = 1, errors = 0;
};

void
seen (const TolvaneProblem *p, gpointer data)
{
  Seen *s = static_cast<Seen *> (data);
  check (p->line >= 1 && p->column >= 1 && p->code != NULL &&
         *p->code != '\0' && p->message != NULL);
  check (p->line > s->line || (p->line == s->line && p->column >= s->column));
  s->line = p->line;
  s->column = p->column;
  s->errors += p->severity == TOLVANE_PROBLEM_ERROR;
}
} // namespace

extern "C" int
LLVMFuzzerInitialize (int *, char ***)
{
  g_log_set_writer_func (silent, NULL, NULL);
  return 0;
}

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
  const char *text = reinterpret_cast<const char *> (data);
  Seen all, some;
  gboolean passed = tolvane_validate_data (text, size, TOLVANE_VALIDATE_NONE,
                                           seen, &all, NULL);
  check (passed == (all.errors == 0));
  gboolean passed_too = tolvane_validate_data (
      text, size,
      static_cast<TolvaneValidateFlags> (TOLVANE_VALIDATE_NO_HINTS |
                                         TOLVANE_VALIDATE_NO_DEPRECATED),
      seen, &some, NULL);
  check (passed_too == passed && some.errors == all.errors);
  if (passed)
    {
      GCorvelEntry *entry =
          tolvane_entry_load_data (text, size, G_KEY_FILE_NONE, NULL);
      check (entry != NULL);
      g_corvel_entry_unref (entry);
    }
  return 0;
}
