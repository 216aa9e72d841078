// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* The entry object and the generic queries every other accessor reads
 * through. */
#include "tolvane-glib.h"

#include "entry-private.h"

#include <glib/gstdio.h>

GCorvelEntry *
g_corvel_entry_new_from_keyfile (GKeyFile *key_file)
{
  tolvane_return_val_if_fail (key_file != NULL, NULL);

  GCorvelEntry *entry = g_new (GCorvelEntry, 1);
  entry->key_file = g_key_file_ref (key_file);
  entry->ref_count = 1;
  entry->app_group = NULL;
  return entry;
}

GCorvelEntry *
g_corvel_entry_new_from_filename (const gchar *path)
{
  tolvane_return_val_if_fail (path != NULL, NULL);

  /* GKeyFile opens the path before it looks at what it names, and opening
   * a FIFO without a writer waits for one forever. So anything but a
   * regular file or a folder is turned away here, with the reason GLib
   * gives for a folder; whatever stat() cannot see, GLib still reports in
   * its own words. */
  GStatBuf st;
  if (g_stat (path, &st) == 0 && !S_ISREG (st.st_mode) && !S_ISDIR (st.st_mode))
    {
      g_log (NULL, G_LOG_LEVEL_WARNING,
             "Could not load desktop entry from \"%s\": %s", path,
             g_dgettext ("glib20", "Not a regular file"));
      return NULL;
    }

  g_autoptr (GKeyFile) key_file = g_key_file_new ();
  g_autoptr (GError) error = NULL;
  if (!g_key_file_load_from_file (key_file, path, G_KEY_FILE_NONE, &error))
    {
      g_log (NULL, G_LOG_LEVEL_WARNING,
             "Could not load desktop entry from \"%s\": %s", path,
             error->message);
      return NULL;
    }
  return g_corvel_entry_new_from_keyfile (key_file);
}

GCorvelEntry *
g_corvel_entry_new_from_bytes (const gchar *bytes, gsize length)
{
  tolvane_return_val_if_fail (bytes != NULL, NULL);

  g_autoptr (GKeyFile) key_file = g_key_file_new ();
  g_autoptr (GError) error = NULL;
  if (!g_key_file_load_from_data (key_file, bytes, length, G_KEY_FILE_NONE,
                                  &error))
    {
      g_log (NULL, G_LOG_LEVEL_WARNING,
             "Could not load desktop entry from data: %s", error->message);
      return NULL;
    }
  return g_corvel_entry_new_from_keyfile (key_file);
}

GCorvelEntry *
g_corvel_entry_ref (GCorvelEntry *entry)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  g_atomic_int_inc (&entry->ref_count);
  return entry;
}

void
g_corvel_entry_unref (GCorvelEntry *entry)
{
  if (entry == NULL || !g_atomic_int_dec_and_test (&entry->ref_count))
    return;

  g_key_file_unref (entry->key_file);
  g_free (entry);
}

/* The three typed queries answer a NULL group with NULL or false and no
 * message: that is how an application query on a file without an
 * application group comes back empty. */

gchar *
g_corvel_entry_value (GCorvelEntry *entry, const gchar *group, const gchar *key)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  if (group == NULL)
    return NULL;
  return g_key_file_get_string (entry->key_file, group, key, NULL);
}

gchar **
g_corvel_entry_strv_value (GCorvelEntry *entry, const gchar *group,
                           const gchar *key, gsize *length)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  if (group == NULL)
    {
      /* Same count as GKeyFile gives for any other absent list. */
      if (length != NULL)
        *length = 0;
      return NULL;
    }
  return g_key_file_get_string_list (entry->key_file, group, key, length, NULL);
}

bool
g_corvel_entry_bool_value (GCorvelEntry *entry, const gchar *group,
                           const gchar *key)
{
  tolvane_return_val_if_fail (entry != NULL, false);

  if (group == NULL)
    return false;
  return g_key_file_get_boolean (entry->key_file, group, key, NULL) != FALSE;
}

gchar *
g_corvel_entry_get_locale_string (GCorvelEntry *entry, const gchar *group,
                                  const gchar *key)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  return g_key_file_get_locale_string (entry->key_file, group, key, NULL, NULL);
}

bool
g_corvel_entry_contains (GCorvelEntry *entry, const gchar *group,
                         const gchar *key)
{
  tolvane_return_val_if_fail (entry != NULL, false);

  return g_key_file_has_key (entry->key_file, group, key, NULL) != FALSE;
}

bool
g_corvel_entry_contains_group (GCorvelEntry *entry, const gchar *group)
{
  tolvane_return_val_if_fail (entry != NULL, false);

  return g_key_file_has_group (entry->key_file, group) != FALSE;
}

gchar **
g_corvel_entry_group_keys (GCorvelEntry *entry, const gchar *group,
                           gsize *length)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  return g_key_file_get_keys (entry->key_file, group, length, NULL);
}

gchar **
g_corvel_entry_groups (GCorvelEntry *entry, gsize *length)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  return g_key_file_get_groups (entry->key_file, length);
}

gchar *
g_corvel_entry_get_start_group (GCorvelEntry *entry)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  return g_key_file_get_start_group (entry->key_file);
}
