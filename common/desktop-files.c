/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

#include "desktop-files.h"

#include <string.h>

/* Lists the applications folders and gathers the .desktop files below a given folder. The
   gathering starts with an empty array that owns its strings, lets walk fill it by recursion, then
   sorts it once, because g_dir_read_name promises no order. */
GPtrArray *
tolvane_application_dirs (void)
{
  GPtrArray *dirs = g_ptr_array_new_with_free_func (g_free);
  g_ptr_array_add (
      dirs, g_build_filename (g_get_user_data_dir (), "applications", NULL));
  for (const gchar *const *d = g_get_system_data_dirs (); *d != NULL; d++)
    g_ptr_array_add (dirs, g_build_filename (*d, "applications", NULL));
  return dirs;
}

static void
walk (const char *dir, GPtrArray *paths, GPtrArray *errors)
{
  GError *error = NULL;
  GDir *d = g_dir_open (dir, 0, &error);
  if (d == NULL)
    {
      /* The array takes over the error here; without one it is freed. */
      if (errors != NULL)
        g_ptr_array_add (errors, error);
      else
        g_error_free (error);
      return;
    }
  const char *name;
  while ((name = g_dir_read_name (d)) != NULL)
    {
      gchar *path = g_build_filename (dir, name, NULL);
      /* This test follows links, so a link to a folder lands in this branch and is dropped, even
         if its name ends in ".desktop". */
      if (g_file_test (path, G_FILE_TEST_IS_DIR))
        {
          if (!g_file_test (path, G_FILE_TEST_IS_SYMLINK))
            walk (path, paths, errors);
          g_free (path);
        }
      else if (g_str_has_suffix (name, ".desktop"))
        g_ptr_array_add (paths, path);
      else
        g_free (path);
    }
  g_dir_close (d);
}

static gint
compare_paths (gconstpointer a, gconstpointer b)
{
  /* The sort passes pointers to the array's elements, which are themselves string pointers. */
  return strcmp (*(const char *const *) a, *(const char *const *) b);
}

GPtrArray *
tolvane_desktop_files (const char *dir, GPtrArray *errors)
{
  GPtrArray *paths = g_ptr_array_new_with_free_func (g_free);
  walk (dir, paths, errors);
  g_ptr_array_sort (paths, compare_paths);
  return paths;
}
