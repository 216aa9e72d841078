/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* One file validated in a process of its own, as a packager's script runs
 * a validator: bench-validate's contender beside desktop-file-validate. */
#include "tolvane-launcher.h"

int
main (int argc, char **argv)
{
  if (argc != 2)
    return 2;
  return tolvane_validate (argv[1], TOLVANE_VALIDATE_NONE, NULL, NULL, NULL)
             ? 0
             : 1;
}
