/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Usage: load-probe PATH WARNING
 * Loads PATH as a desktop entry, as the unprivileged user "nobody" when
 * started as root, and expects it to fail with exactly the one WARNING.
 * Exits 0 when it does, 1 when not, TOLVANE_TEST_SKIP when root cannot drop
 * its privileges. A program of its own, so that a test can run it in a
 * clean process: a forked copy of the test would inherit, and report,
 * whatever the test had leaked before. */
#include "skip.h"
#include "tolvane-glib.h"

#include <string.h>
#include <unistd.h>

static const char *want;
static int n_logs, n_matching;

static GLogWriterOutput
count_log (GLogLevelFlags level, const GLogField *fields, gsize n_fields,
           gpointer user_data)
{
  (void) user_data;
  n_logs++;
  for (gsize i = 0; i < n_fields; i++)
    if (strcmp (fields[i].key, "MESSAGE") == 0 && fields[i].length < 0 &&
        (level & G_LOG_LEVEL_WARNING) && strcmp (fields[i].value, want) == 0)
      n_matching++;
  return G_LOG_WRITER_HANDLED;
}

int
main (int argc, char **argv)
{
  if (argc != 3)
    return 1;
  if (geteuid () == 0 && (setgid (65534) != 0 || setuid (65534) != 0))
    return TOLVANE_TEST_SKIP;
  want = argv[2];
  g_log_set_writer_func (count_log, NULL, NULL);
  GCorvelEntry *entry = g_corvel_entry_new_from_filename (argv[1]);
  if (entry != NULL)
    {
      g_corvel_entry_unref (entry);
      return 1;
    }
  return n_logs == 1 && n_matching == 1 ? 0 : 1;
}
