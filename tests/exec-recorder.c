/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Usage: exec-recorder ARGS...
 * What a launched program was given: writes its whole argument vector,
 * each argument followed by a NUL byte, to the file named by its process
 * ID in the folder TOLVANE_EXEC_RECORD. The file appears whole, by a
 * rename, so a reader never sees half of it. Exits 0 when written, 1 when
 * not. No GLib: nothing but the C library runs between the launch and the
 * record. */
#define _POSIX_C_SOURCE 200809L

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int
main (int argc, char **argv)
{
  const char *folder = getenv ("TOLVANE_EXEC_RECORD");
  char path[4096], partial[4096];
  if (folder == NULL)
    return 1;
  snprintf (path, sizeof path, "%s/%ld", folder, (long) getpid ());
  snprintf (partial, sizeof partial, "%s/.%ld", folder, (long) getpid ());
  int fd = open (partial, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return 1;
  for (int i = 0; i < argc; i++)
    {
      size_t size = strlen (argv[i]) + 1;
      if (write (fd, argv[i], size) != (ssize_t) size)
        return 1;
    }
  if (close (fd) != 0 || rename (partial, path) != 0)
    return 1;
  return 0;
}
