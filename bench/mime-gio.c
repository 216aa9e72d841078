/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* The same questions asked of GIO by a process linked with GIO alone:
 * bench-mime's other contender. With no type it asks nothing. */
#include <gio/gio.h>

#include <stdio.h>

int
main (int argc, char **argv)
{
  if (argc != 2)
    return 0;
  GAppInfo *chosen = g_app_info_get_default_for_type (argv[1], FALSE);
  GList *all = g_app_info_get_all_for_type (argv[1]);
  printf ("%d %u\n", chosen != NULL, g_list_length (all));
  g_clear_object (&chosen);
  g_list_free_full (all, g_object_unref);
  return 0;
}
