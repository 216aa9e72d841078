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
