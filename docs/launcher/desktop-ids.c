/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Usage: desktop-ids
 * Prints the desktop-file ID and the file of every entry in this user's
 * applications folders, each ID once, and names on standard error what
 * could not be read. */
#include <stdio.h>

#include <tolvane-launcher.h>

static gboolean
print_id (const gchar *id, const gchar *path, const GError *error,
          gpointer user_data G_GNUC_UNUSED)
{
  if (error != NULL)
    fprintf (stderr, "%s: skipped: %s\n", path, error->message);
  else
    printf ("%s %s\n", id, path);
  return TRUE;
}

int
main (void)
{
  tolvane_walk (TOLVANE_WALK_APPLICATIONS, NULL, print_id, NULL);
  return 0;
}
