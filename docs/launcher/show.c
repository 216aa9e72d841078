/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Says for each file named on the command line whether a launcher shows
 * it on the current desktops, those that XDG_CURRENT_DESKTOP lists. */
#include <stdio.h>

#include <tolvane-glib.h>

static bool
names_one_of (gchar **list, gchar **desktops)
{
  for (gchar **d = desktops; list != NULL && *d != NULL; d++)
    if (g_strv_contains ((const gchar *const *) list, *d))
      return true;
  return false;
}

static bool
should_show (GCorvelEntry *entry, gchar **desktops)
{
  if (g_corvel_entry_get_hidden (entry) ||
      g_corvel_entry_get_no_display (entry))
    return false;
  g_auto (GStrv) only = g_corvel_entry_get_only_show_in (entry, NULL);
  if (only != NULL && !names_one_of (only, desktops))
    return false;
  g_auto (GStrv) not_in = g_corvel_entry_get_not_show_in (entry, NULL);
  if (names_one_of (not_in, desktops))
    return false;
  /* An absolute path must be an executable file; a name is looked up on
   * PATH. */
  g_autofree gchar *try_exec = g_corvel_entry_get_try_exec (entry);
  g_autofree gchar *found =
      try_exec != NULL ? g_find_program_in_path (try_exec) : NULL;
  return try_exec == NULL || found != NULL;
}

int
main (int argc, char **argv)
{
  /* Unset, it names no desktop. */
  const char *current = g_getenv ("XDG_CURRENT_DESKTOP");
  g_auto (GStrv) desktops =
      g_strsplit (current != NULL ? current : "", ":", -1);
  for (int i = 1; i < argc; i++)
    {
      g_autoptr (GCorvelEntry) entry =
          g_corvel_entry_new_from_filename (argv[i]);
      if (entry != NULL)
        printf ("%s: %s\n", argv[i],
                should_show (entry, desktops) ? "shown" : "not shown");
    }
  return 0;
}
