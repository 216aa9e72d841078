// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* The entry object and the generic queries every other accessor reads
 * through. */
#include "tolvane-glib.h"

#include "entry-private.h"

/**
 * SECTION:entry
 * @title: GCorvelEntry
 * @section_id: tolvane-glib-GCorvelEntry
 * @short_description: the handle on one desktop entry file
 * @include: tolvane-glib.h
 *
 * A #GCorvelEntry is an opaque, reference-counted handle on one parsed
 * desktop entry file. Make one from a path, a buffer or a #GKeyFile, ask it
 * questions, then drop it. The 49 functions come in four families:
 *
 * - [GCorvelEntry][tolvane-glib-GCorvelEntry] (this page): make, share and
 *   drop an entry.
 * - [Queries by group and key][tolvane-glib-queries]: any key of any group
 *   as text, a list or a boolean, and what the file holds.
 * - ["Desktop Entry" accessors][tolvane-glib-desktop-entry]: one function
 *   for each key of the "Desktop Entry" group that the library knows.
 * - [The application section][tolvane-glib-application]: who the
 *   application is and how it is confined.
 *
 * All of them follow the [conventions][tolvane-glib-conventions] on
 * ownership, booleans, failures and threads, and log only the
 * [messages][tolvane-glib-messages] listed there.
 */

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

/**
 * SECTION:queries
 * @title: Queries by group and key
 * @section_id: tolvane-glib-queries
 * @short_description: any key of any group, and what the file holds
 * @include: tolvane-glib.h
 *
 * These queries name the group and the key; every other query forwards to
 * one of them. g_corvel_entry_value(), g_corvel_entry_strv_value() and
 * g_corvel_entry_bool_value() read a key as text, a list or a boolean;
 * g_corvel_entry_get_locale_string() reads its translation.
 * g_corvel_entry_contains(), g_corvel_entry_contains_group(),
 * g_corvel_entry_group_keys(), g_corvel_entry_groups() and
 * g_corvel_entry_get_start_group() tell what the file holds.
 *
 * Their answers are GLib's #GKeyFile answers for the loaded file: the
 * conventions give [what NULL and false mean][tolvane-glib-null-and-false],
 * [what a value can be][tolvane-glib-values] and the
 * [answers that follow the GLib release][tolvane-glib-glib-releases].
 */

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
