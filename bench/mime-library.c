/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* A cold process asking the launcher library the default and then every
 * application for one type, as xdg-open or a file manager does: bench-mime's
 * contender, linked with nothing but the library. With no type it asks
 * nothing, which is what starting it costs. */
#include "tolvane-launcher.h"

#include <stdio.h>

int
main (int argc, char **argv)
{
  if (argc != 2)
    return 0;
  gchar *chosen = tolvane_mime_default (argv[1], NULL);
  gchar **all = tolvane_mime_apps (argv[1], NULL, TOLVANE_MIME_APPS_ALL);
  printf ("%d %u\n", chosen != NULL, g_strv_length (all));
  g_free (chosen);
  g_strfreev (all);
  return 0;
}
