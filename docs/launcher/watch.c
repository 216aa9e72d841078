/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Usage: watch
 * Prints the menu, "ID<TAB>Name" for each entry that shows, then keeps it
 * current until standard input closes: "+ID<TAB>Name" for an entry that now
 * shows (new, changed or now another file), "-ID" for one that does not. */
#include <poll.h>
#include <stdio.h>
#include <unistd.h>

#include <tolvane-launcher.h>

/* The entry's line of the menu, or NULL when it has none. */
static gchar *
menu_line (const gchar *id, const gchar *path)
{
  g_autoptr (GCorvelEntry) entry =
      path != NULL ? tolvane_entry_load (path, G_KEY_FILE_NONE, NULL) : NULL;
  if (entry == NULL || !tolvane_entry_should_show (entry, NULL))
    return NULL;
  g_autofree gchar *name =
      tolvane_entry_locale_string (entry, "Desktop Entry", "Name", NULL);
  return g_strdup_printf ("%s\t%s", id, name != NULL ? name : id);
}

static gboolean
list (const gchar *id, const gchar *path, const GError *error,
      gpointer data G_GNUC_UNUSED)
{
  g_autofree gchar *line = error == NULL ? menu_line (id, path) : NULL;
  if (line != NULL)
    printf ("%s\n", line);
  return TRUE;
}

static void
changed (const gchar *id, const gchar *path, gpointer data G_GNUC_UNUSED)
{
  g_autofree gchar *line = menu_line (id, path);
  printf (line != NULL ? "+%s\n" : "-%s\n", line != NULL ? line : id);
  fflush (stdout);
}

int
main (void)
{
  g_autoptr (GError) error = NULL;
  /* Made before the walk, so that a change between the two is not lost. */
  g_autoptr (TolvaneMonitor) monitor =
      tolvane_monitor_new (TOLVANE_WALK_APPLICATIONS, NULL, &error);
  if (monitor == NULL)
    {
      fprintf (stderr, "watch: %s\n", error->message);
      return 1;
    }
  tolvane_walk (TOLVANE_WALK_APPLICATIONS, NULL, list, NULL);
  fflush (stdout);
  struct pollfd fds[] = { { tolvane_monitor_get_fd (monitor), POLLIN, 0 },
                          { STDIN_FILENO, POLLIN, 0 } };
  char byte;
  while (poll (fds, 2, -1) > 0 &&
         !(fds[1].revents != 0 && read (STDIN_FILENO, &byte, 1) <= 0))
    if (fds[0].revents & POLLIN)
      tolvane_monitor_dispatch (monitor, changed, NULL);
  return 0;
}
