// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* Accessors for the fixed keys of the "Desktop Entry" group. Each forwards
 * to the generic query of its kind, which also checks the entry. */
#include "tolvane-glib.h"

#include "entry-private.h"

#define TEXT_ACCESSOR(name, key)                                               \
  gchar *name (GCorvelEntry *entry)                                            \
  {                                                                            \
    return g_corvel_entry_value (entry, G_KEY_FILE_DESKTOP_GROUP, key);        \
  }
#define LIST_ACCESSOR(name, key)                                               \
  gchar **name (GCorvelEntry *entry, gsize *length)                            \
  {                                                                            \
    return g_corvel_entry_strv_value (entry, G_KEY_FILE_DESKTOP_GROUP, key,    \
                                      length);                                 \
  }
#define BOOL_ACCESSOR(name, key)                                               \
  bool name (GCorvelEntry *entry)                                              \
  {                                                                            \
    return g_corvel_entry_bool_value (entry, G_KEY_FILE_DESKTOP_GROUP, key);   \
  }

TEXT_ACCESSOR (g_corvel_entry_get_app_type, G_KEY_FILE_DESKTOP_KEY_TYPE)
TEXT_ACCESSOR (g_corvel_entry_get_version, G_KEY_FILE_DESKTOP_KEY_VERSION)
TEXT_ACCESSOR (g_corvel_entry_get_name_unlocalized, G_KEY_FILE_DESKTOP_KEY_NAME)
TEXT_ACCESSOR (g_corvel_entry_get_generic_name,
               G_KEY_FILE_DESKTOP_KEY_GENERIC_NAME)
TEXT_ACCESSOR (g_corvel_entry_get_comment, G_KEY_FILE_DESKTOP_KEY_COMMENT)
TEXT_ACCESSOR (g_corvel_entry_get_icon, G_KEY_FILE_DESKTOP_KEY_ICON)
TEXT_ACCESSOR (g_corvel_entry_get_try_exec, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC)
TEXT_ACCESSOR (g_corvel_entry_get_exec, G_KEY_FILE_DESKTOP_KEY_EXEC)
TEXT_ACCESSOR (g_corvel_entry_get_path, G_KEY_FILE_DESKTOP_KEY_PATH)
TEXT_ACCESSOR (g_corvel_entry_get_startup_wm_class,
               G_KEY_FILE_DESKTOP_KEY_STARTUP_WM_CLASS)
TEXT_ACCESSOR (g_corvel_entry_get_url, G_KEY_FILE_DESKTOP_KEY_URL)
TEXT_ACCESSOR (g_corvel_entry_get_x_vorlo_service, "X-Vorlo-Service")
TEXT_ACCESSOR (g_corvel_entry_get_service_exec, "X-Service-Exec")
TEXT_ACCESSOR (g_corvel_entry_x_vorlo_object_path, "X-Vorlo-Object-Path")
TEXT_ACCESSOR (g_corvel_entry_get_x_vorlo_method, "X-Vorlo-Method")
/* Stored files spell the key this way; it is read as text, not a boolean. */
TEXT_ACCESSOR (g_corvel_entry_get_x_orvo_single_instance,
               "X-Orvo-Signle-Instance")

LIST_ACCESSOR (g_corvel_entry_get_only_show_in,
               G_KEY_FILE_DESKTOP_KEY_ONLY_SHOW_IN)
LIST_ACCESSOR (g_corvel_entry_get_not_show_in,
               G_KEY_FILE_DESKTOP_KEY_NOT_SHOW_IN)
LIST_ACCESSOR (g_corvel_entry_get_mime_type, G_KEY_FILE_DESKTOP_KEY_MIME_TYPE)
LIST_ACCESSOR (g_corvel_entry_get_categories, G_KEY_FILE_DESKTOP_KEY_CATEGORIES)

BOOL_ACCESSOR (g_corvel_entry_get_no_display, G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY)
BOOL_ACCESSOR (g_corvel_entry_get_hidden, G_KEY_FILE_DESKTOP_KEY_HIDDEN)
BOOL_ACCESSOR (g_corvel_entry_get_startup_notify,
               G_KEY_FILE_DESKTOP_KEY_STARTUP_NOTIFY)
BOOL_ACCESSOR (g_corvel_entry_get_terminal, G_KEY_FILE_DESKTOP_KEY_TERMINAL)

bool
g_corvel_entry_get_support_mime_parents (GCorvelEntry *entry)
{
  tolvane_return_val_if_fail (entry != NULL, false);

  /* The error is needed here, unlike in the generic query: a missing key
   * means true, a missing group or an unreadable value false. */
  g_autoptr (GError) error = NULL;
  gboolean value = g_key_file_get_boolean (
      entry->key_file, G_KEY_FILE_DESKTOP_GROUP, "SupportMimeParents", &error);
  if (error == NULL)
    return value != FALSE;
  return g_error_matches (error, G_KEY_FILE_ERROR,
                          G_KEY_FILE_ERROR_KEY_NOT_FOUND);
}
