// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "memory.h"

#include "report.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace
{
double
rss_kib ()
{
  g_autofree gchar *status = NULL;
  if (!g_file_get_contents ("/proc/self/status", &status, NULL, NULL))
    return missing ();
  const char *at = strstr (status, "VmRSS:");
  return at == NULL ? missing ()
                    : g_ascii_strtod (at + strlen ("VmRSS:"), NULL);
}

double
heap_bytes ()
{
  // uordblks counts the allocated bytes inside malloc's arenas and hblkhd those in separately
  // mapped blocks, so large allocations are missed unless both are added.
  struct mallinfo2 m = mallinfo2 ();
  return (double) (m.uordblks + m.hblkhd);
}
} // namespace

Memory
measure_holding (const Contender &c, const std::vector<File> &files)
{
  Memory m{ missing (), missing () };
  int fds[2];
  if (pipe (fds) != 0)
    return m;
  pid_t pid = fork ();
  if (pid == 0)
    {
      close (fds[0]);
      std::vector<void *> held;
      // Reserved before the baseline is taken, so that the vector's own storage is not charged to
      // the contender.
      held.reserve (files.size ());
      Memory before{ heap_bytes (), rss_kib () };
      for (const File &f : files)
        held.push_back (c.load (f, Source::path));
      Memory after{ heap_bytes () - before.heap_bytes,
                    rss_kib () - before.rss_kib };
      bool sent = write (fds[1], &after, sizeof after) == sizeof after;
      // _exit skips the exit handlers and does not flush stdio buffers inherited from the parent,
      // which would print their text twice.
      _exit (sent ? 0 : 1);
    }
  // With the parent's write end still open, read would block forever if the child died before
  // writing.
  close (fds[1]);
  if (pid < 0 || read (fds[0], &m, sizeof m) != sizeof m)
    m = { missing (), missing () };
  close (fds[0]);
  if (pid > 0)
    waitpid (pid, NULL, 0);
  return m;
}
