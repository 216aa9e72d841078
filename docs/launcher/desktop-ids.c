/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Prints the desktop-file ID and the path of every entry a launcher lists,
 * each ID once. The ID is the path below its applications folder with '/'
 * turned into '-'; the first folder that has an ID wins, so a user's copy
 * of an entry, even a Hidden one, replaces the system's. */
#include <stdio.h>
#include <string.h>

#include "desktop-files.h"

int
main (void)
{
  g_autoptr (GHashTable) seen =
      g_hash_table_new_full (g_str_hash, g_str_equal, g_free, NULL);
  g_autoptr (GPtrArray) dirs = tolvane_application_dirs ();
  for (guint i = 0; i < dirs->len; i++)
    {
      const char *dir = g_ptr_array_index (dirs, i);
      g_autoptr (GPtrArray) paths = tolvane_desktop_files (dir, NULL);
      for (guint j = 0; j < paths->len; j++)
        {
          const char *path = g_ptr_array_index (paths, j);
          gchar *id =
              g_strdelimit (g_strdup (path + strlen (dir) + 1), "/", '-');
          if (g_hash_table_contains (seen, id))
            {
              g_free (id);
              continue;
            }
          g_hash_table_add (seen, id);
          printf ("%s %s\n", id, path);
        }
    }
  return 0;
}
