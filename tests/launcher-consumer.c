/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Proves the launcher's header is C99 and that a program links with the
 * library through its pkg-config flags alone. Each answer checked here is
 * one any build of the library gives; the answers themselves are the
 * launcher tests' to check. */
#include "tolvane-launcher.h"

#include <stdio.h>

static gboolean
count (const gchar *desktop_id, const gchar *path, const GError *error,
       gpointer user_data)
{
  (void) desktop_id, (void) path, (void) error;
  ++*(int *) user_data;
  return TRUE;
}

static int
check (void)
{
  static const char text[] = "[Desktop Entry]\nType=Application\nName=Editor\n";
  /* A walk of folders that do not exist finds nothing and reports nothing:
   * a missing base folder is no trouble. */
  const gchar *const missing[] = { "/nonexistent/tolvane/applications", NULL };
  const gchar *const desktops[] = { "X-Test", NULL };
  g_autoptr (GError) error = NULL;
  g_autoptr (GCorvelEntry) garbage = NULL;
  g_autoptr (GCorvelEntry) entry = NULL;
  g_auto (GStrv) dirs = NULL;
  int found = 0;

  tolvane_walk (TOLVANE_WALK_APPLICATIONS, missing, count, &found);
  if (found != 0)
    return 1;
  garbage =
      tolvane_entry_load_data ("garbage", (gsize) -1, G_KEY_FILE_NONE, &error);
  if (garbage != NULL)
    return 2;
  printf ("garbage: %s\n", error != NULL ? error->message : "(no error)");
  entry =
      tolvane_entry_load_data (text, sizeof text - 1, G_KEY_FILE_NONE, NULL);
  if (entry != NULL)
    printf ("shows: %d\n", tolvane_entry_should_show (entry, desktops));
  dirs = tolvane_walk_dirs (TOLVANE_WALK_AUTOSTART);
  printf ("autostart folders: %u\n", dirs != NULL ? g_strv_length (dirs) : 0);
  return 0;
}

int
main (void)
{
  return check ();
}
