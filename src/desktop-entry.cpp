// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* Accessors for the fixed keys of the "Desktop Entry" group. Each forwards
 * to the generic query of its kind, which also checks the entry. */
#include "tolvane-glib.h"

#include "entry-private.h"

/**
 * SECTION:desktop-entry
 * @title: "Desktop Entry" accessors
 * @section_id: tolvane-glib-desktop-entry
 * @short_description: one function for each key of the "Desktop Entry"
 *   group that the library knows
 * @include: tolvane-glib.h
 *
 * Each accessor reads one fixed key of the "Desktop Entry" group and
 * forwards to the generic query of its kind, so it answers as that query
 * does: text as g_corvel_entry_value() (untranslated), lists as
 * g_corvel_entry_strv_value(), booleans as g_corvel_entry_bool_value().
 * Each gives %NULL or false where
 * [NULL and false][tolvane-glib-null-and-false] says, and with a %NULL
 * entry its message names that generic query.
 * g_corvel_entry_get_support_mime_parents() is the one with its own rule:
 * true when the group exists without the key. The translated name is
 * `g_corvel_entry_get_locale_string (entry, "Desktop Entry", "Name")`.
 */

namespace
{
inline bool
bool_true_when_missing (GCorvelEntry *entry, const gchar *key)
{
  /* The error is needed here, unlike in the generic query: a missing key
   * means true, a missing group or an unreadable value false. */
  g_autoptr (GError) error = NULL;
  gboolean value = g_key_file_get_boolean (
      entry->key_file, G_KEY_FILE_DESKTOP_GROUP, key, &error);
  if (error == NULL)
    return value != FALSE;
  return g_error_matches (error, G_KEY_FILE_ERROR,
                          G_KEY_FILE_ERROR_KEY_NOT_FOUND);
}
} // namespace

/* Each accessor of accessors.def whose family is DESKTOP; those of the
 * application group are application.cpp's. */
#define ACCESSOR_DESKTOP_TEXT(name, key)                                       \
  gchar *name (GCorvelEntry *entry)                                            \
  {                                                                            \
    return g_corvel_entry_value (entry, G_KEY_FILE_DESKTOP_GROUP, key);        \
  }
#define ACCESSOR_DESKTOP_LIST(name, key)                                       \
  gchar **name (GCorvelEntry *entry, gsize *length)                            \
  {                                                                            \
    return g_corvel_entry_strv_value (entry, G_KEY_FILE_DESKTOP_GROUP, key,    \
                                      length);                                 \
  }
#define ACCESSOR_DESKTOP_BOOL(name, key)                                       \
  bool name (GCorvelEntry *entry)                                              \
  {                                                                            \
    return g_corvel_entry_bool_value (entry, G_KEY_FILE_DESKTOP_GROUP, key);   \
  }
#define ACCESSOR_DESKTOP_BOOL_TRUE_WHEN_MISSING(name, key)                     \
  bool name (GCorvelEntry *entry)                                              \
  {                                                                            \
    tolvane_return_val_if_fail (entry != NULL, false);                         \
    return bool_true_when_missing (entry, key);                                \
  }
#define ACCESSOR_APP_TEXT(name, key)
#define ACCESSOR_APP_LIST(name, key)
#define TOLVANE_ACCESSOR(kind, family, name, key)                              \
  ACCESSOR_##family##_##kind (name, key)
#include "accessors.def"
#undef TOLVANE_ACCESSOR

/* The reference entries of the accessors above, in the order of
 * accessors.def. */

/**
 * g_corvel_entry_get_app_type:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Type" key as text: the kind of entry, such as
 * "Application".
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_version:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Version" key as text.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_name_unlocalized:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Name" key as text. For the translated name ask
 * g_corvel_entry_get_locale_string() for "Desktop Entry" and "Name".
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_generic_name:
 * @entry: a #GCorvelEntry
 *
 * Reads the "GenericName" key as text.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_comment:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Comment" key as text.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_icon:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Icon" key as text.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_try_exec:
 * @entry: a #GCorvelEntry
 *
 * Reads the "TryExec" key as text.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_exec:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Exec" key as text. Field codes such as `%U` are left in
 * place.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_path:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Path" key as text: the working directory.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_startup_wm_class:
 * @entry: a #GCorvelEntry
 *
 * Reads the "StartupWMClass" key as text.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_url:
 * @entry: a #GCorvelEntry
 *
 * Reads the "URL" key as text.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_x_vorlo_service:
 * @entry: a #GCorvelEntry
 *
 * Reads the "X-Vorlo-Service" key as text.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_service_exec:
 * @entry: a #GCorvelEntry
 *
 * Reads the "X-Service-Exec" key as text.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_x_vorlo_object_path:
 * @entry: a #GCorvelEntry
 *
 * Reads the "X-Vorlo-Object-Path" key as text. Unlike the other
 * accessors its name has no `get_`.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_x_vorlo_method:
 * @entry: a #GCorvelEntry
 *
 * Reads the "X-Vorlo-Method" key as text.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_x_orvo_single_instance:
 * @entry: a #GCorvelEntry
 *
 * Reads the "X-Orvo-Signle-Instance" key as text. The key is spelt as
 * stored files spell it; a key spelt "X-Orvo-Single-Instance" is not seen,
 * and the value is the raw text, not a boolean.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */

/**
 * g_corvel_entry_get_only_show_in:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads the "OnlyShowIn" key as a list: the desktops to show the
 * entry in.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list,
 *   or %NULL
 */

/**
 * g_corvel_entry_get_not_show_in:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads the "NotShowIn" key as a list: the desktops to hide the
 * entry in.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list,
 *   or %NULL
 */

/**
 * g_corvel_entry_get_mime_type:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads the "MimeType" key as a list.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list,
 *   or %NULL
 */

/**
 * g_corvel_entry_get_categories:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads the "Categories" key as a list.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list,
 *   or %NULL
 */

/**
 * g_corvel_entry_get_no_display:
 * @entry: a #GCorvelEntry
 *
 * Reads the "NoDisplay" key as a boolean.
 *
 * Returns: true if the value reads as true
 */

/**
 * g_corvel_entry_get_hidden:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Hidden" key as a boolean.
 *
 * Returns: true if the value reads as true
 */

/**
 * g_corvel_entry_get_startup_notify:
 * @entry: a #GCorvelEntry
 *
 * Reads the "StartupNotify" key as a boolean.
 *
 * Returns: true if the value reads as true
 */

/**
 * g_corvel_entry_get_terminal:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Terminal" key as a boolean.
 *
 * Returns: true if the value reads as true
 */

/**
 * g_corvel_entry_get_support_mime_parents:
 * @entry: a #GCorvelEntry
 *
 * Reads the "SupportMimeParents" key as a boolean, with its own default:
 * true when the group lacks the key. Its %NULL-entry message names this
 * function.
 *
 * Returns: the value if it reads as a boolean; true if the group exists
 *   without the key; false if the group is missing or the value is not a
 *   boolean
 */
