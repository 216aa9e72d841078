// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* The entry object and the generic queries every other accessor reads
 * through. */
#include "tolvane-glib.h"

#include "entry-private.h"

#include <glib/gstdio.h>

namespace
{
void
warn_not_loaded (const gchar *path, const gchar *reason)
{
  g_log (NULL, G_LOG_LEVEL_WARNING,
         "Could not load desktop entry from \"%s\": %s", path, reason);
}
} // namespace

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

/**
 * g_corvel_entry_new_from_keyfile:
 * @key_file: a #GKeyFile holding a desktop entry
 *
 * Creates an entry on @key_file. The entry takes its own reference on the
 * key file and shares it, so changes the caller makes later are seen
 * through the entry.
 *
 * Returns: (transfer full): a new #GCorvelEntry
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

/**
 * g_corvel_entry_new_from_filename:
 * @path: (type filename): the path of a desktop entry file
 *
 * Loads the file at @path. A file that cannot be read or parsed logs one
 * warning with GLib's reason.
 *
 * Returns: (transfer full) (nullable): a new #GCorvelEntry, or %NULL if
 *   the file does not load
 */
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
      warn_not_loaded (path, g_dgettext ("glib20", "Not a regular file"));
      return NULL;
    }

  g_autoptr (GKeyFile) key_file = g_key_file_new ();
  g_autoptr (GError) error = NULL;
  if (!g_key_file_load_from_file (key_file, path, G_KEY_FILE_NONE, &error))
    {
      warn_not_loaded (path, error->message);
      return NULL;
    }
  return g_corvel_entry_new_from_keyfile (key_file);
}

/**
 * g_corvel_entry_new_from_bytes:
 * @bytes: the text of a desktop entry
 * @length: the size of @bytes in bytes, or (gsize) -1 if @bytes is
 *   NUL-terminated
 *
 * Parses a desktop entry held in memory; @bytes is not kept. Text that does
 * not parse logs one warning with GLib's reason.
 *
 * Returns: (transfer full) (nullable): a new #GCorvelEntry, or %NULL if
 *   the text does not parse
 */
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

/**
 * g_corvel_entry_ref:
 * @entry: a #GCorvelEntry
 *
 * Takes one more reference on @entry, atomically.
 *
 * Returns: (transfer full): @entry
 */
GCorvelEntry *
g_corvel_entry_ref (GCorvelEntry *entry)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  g_atomic_int_inc (&entry->ref_count);
  return entry;
}

/**
 * g_corvel_entry_unref:
 * @entry: (nullable) (transfer full): a #GCorvelEntry, or %NULL
 *
 * Drops one reference on @entry, atomically. The last one releases the key
 * file and frees the entry. %NULL is accepted silently.
 */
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

/**
 * g_corvel_entry_value:
 * @entry: a #GCorvelEntry
 * @group: (nullable): a group name, or %NULL
 * @key: a key name
 *
 * Reads @key of @group as text, with escapes such as `\n` decoded. A %NULL
 * @group gives %NULL at once, silently.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL (see
 *   [NULL and false][tolvane-glib-null-and-false])
 */
gchar *
g_corvel_entry_value (GCorvelEntry *entry, const gchar *group, const gchar *key)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  if (group == NULL)
    return NULL;
  return g_key_file_get_string (entry->key_file, group, key, NULL);
}

/**
 * g_corvel_entry_strv_value:
 * @entry: a #GCorvelEntry
 * @group: (nullable): a group name, or %NULL
 * @key: a key name
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads @key of @group as a list of strings separated by `;`. A %NULL
 * @group gives %NULL at once, silently.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list,
 *   or %NULL (see [NULL and false][tolvane-glib-null-and-false])
 */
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

/**
 * g_corvel_entry_bool_value:
 * @entry: a #GCorvelEntry
 * @group: (nullable): a group name, or %NULL
 * @key: a key name
 *
 * Reads @key of @group as a boolean. A %NULL @group gives false at once,
 * silently.
 *
 * Returns: true if the value reads as true; false if it reads as false or
 *   is absent (see [NULL and false][tolvane-glib-null-and-false])
 */
bool
g_corvel_entry_bool_value (GCorvelEntry *entry, const gchar *group,
                           const gchar *key)
{
  tolvane_return_val_if_fail (entry != NULL, false);

  if (group == NULL)
    return false;
  return g_key_file_get_boolean (entry->key_file, group, key, NULL) != FALSE;
}

/**
 * g_corvel_entry_get_locale_string:
 * @entry: a #GCorvelEntry
 * @group: a group name
 * @key: a key name
 *
 * Reads @key of @group in the first current language, at the time of the
 * call, that has a translation among those kept at load, or untranslated
 * if none has.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
gchar *
g_corvel_entry_get_locale_string (GCorvelEntry *entry, const gchar *group,
                                  const gchar *key)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  return g_key_file_get_locale_string (entry->key_file, group, key, NULL, NULL);
}

/**
 * g_corvel_entry_contains:
 * @entry: a #GCorvelEntry
 * @group: a group name
 * @key: a key name
 *
 * Tells whether @group has @key, whatever its value.
 *
 * Returns: true if the key is present
 */
bool
g_corvel_entry_contains (GCorvelEntry *entry, const gchar *group,
                         const gchar *key)
{
  tolvane_return_val_if_fail (entry != NULL, false);

  return g_key_file_has_key (entry->key_file, group, key, NULL) != FALSE;
}

/**
 * g_corvel_entry_contains_group:
 * @entry: a #GCorvelEntry
 * @group: a group name
 *
 * Tells whether the file has @group.
 *
 * Returns: true if the group is present
 */
bool
g_corvel_entry_contains_group (GCorvelEntry *entry, const gchar *group)
{
  tolvane_return_val_if_fail (entry != NULL, false);

  return g_key_file_has_group (entry->key_file, group) != FALSE;
}

/**
 * g_corvel_entry_group_keys:
 * @entry: a #GCorvelEntry
 * @group: a group name
 * @length: (out) (optional): return location for the number of keys
 *
 * Lists the keys of @group in file order, with the translations kept at
 * load: those into the current languages, such as `Name[de]` under
 * `LANGUAGE=de`.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the key
 *   names, or %NULL if the group is missing
 */
gchar **
g_corvel_entry_group_keys (GCorvelEntry *entry, const gchar *group,
                           gsize *length)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  return g_key_file_get_keys (entry->key_file, group, length, NULL);
}

/**
 * g_corvel_entry_groups:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of groups
 *
 * Lists the groups of the file in file order.
 *
 * Returns: (transfer full) (array zero-terminated=1): the group names
 */
gchar **
g_corvel_entry_groups (GCorvelEntry *entry, gsize *length)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  return g_key_file_get_groups (entry->key_file, length);
}

/**
 * g_corvel_entry_get_start_group:
 * @entry: a #GCorvelEntry
 *
 * Names the first group of the file, usually "Desktop Entry".
 *
 * Returns: (transfer full) (nullable): the group name, or %NULL if the file
 *   has no group
 */
gchar *
g_corvel_entry_get_start_group (GCorvelEntry *entry)
{
  tolvane_return_val_if_fail (entry != NULL, NULL);

  return g_key_file_get_start_group (entry->key_file);
}
