// SPDX-FileCopyrightText: The libtolvane-glib authors
// SPDX-License-Identifier: LGPL-2.1-or-later

/* Accessors for the fixed keys of the "Desktop Entry" group. Each forwards
 * to the generic query of its kind, which also checks the entry. */
#include "tolvane-glib.h"

#include "entry-private.h"

#define DESKTOP_ENTRY "Desktop Entry"

#define TEXT_ACCESSOR(name, key)                                               \
  gchar *name (GCorvelEntry *entry)                                            \
  {                                                                            \
    return g_corvel_entry_value (entry, DESKTOP_ENTRY, key);                   \
  }
#define LIST_ACCESSOR(name, key)                                               \
  gchar **name (GCorvelEntry *entry, gsize *length)                            \
  {                                                                            \
    return g_corvel_entry_strv_value (entry, DESKTOP_ENTRY, key, length);      \
  }
#define BOOL_ACCESSOR(name, key)                                               \
  bool name (GCorvelEntry *entry)                                              \
  {                                                                            \
    return g_corvel_entry_bool_value (entry, DESKTOP_ENTRY, key);              \
  }

TEXT_ACCESSOR (g_corvel_entry_get_app_type, "Type")
TEXT_ACCESSOR (g_corvel_entry_get_version, "Version")
TEXT_ACCESSOR (g_corvel_entry_get_name_unlocalized, "Name")
TEXT_ACCESSOR (g_corvel_entry_get_generic_name, "GenericName")
TEXT_ACCESSOR (g_corvel_entry_get_comment, "Comment")
TEXT_ACCESSOR (g_corvel_entry_get_icon, "Icon")
TEXT_ACCESSOR (g_corvel_entry_get_try_exec, "TryExec")
TEXT_ACCESSOR (g_corvel_entry_get_exec, "Exec")
TEXT_ACCESSOR (g_corvel_entry_get_path, "Path")
TEXT_ACCESSOR (g_corvel_entry_get_startup_wm_class, "StartupWMClass")
TEXT_ACCESSOR (g_corvel_entry_get_url, "URL")
TEXT_ACCESSOR (g_corvel_entry_get_x_vorlo_service, "X-Vorlo-Service")
TEXT_ACCESSOR (g_corvel_entry_get_service_exec, "X-Service-Exec")
TEXT_ACCESSOR (g_corvel_entry_x_vorlo_object_path, "X-Vorlo-Object-Path")
TEXT_ACCESSOR (g_corvel_entry_get_x_vorlo_method, "X-Vorlo-Method")
/* Stored files spell the key this way; it is read as text, not a boolean. */
TEXT_ACCESSOR (g_corvel_entry_get_x_orvo_single_instance,
               "X-Orvo-Signle-Instance")

LIST_ACCESSOR (g_corvel_entry_get_only_show_in, "OnlyShowIn")
LIST_ACCESSOR (g_corvel_entry_get_not_show_in, "NotShowIn")
LIST_ACCESSOR (g_corvel_entry_get_mime_type, "MimeType")
LIST_ACCESSOR (g_corvel_entry_get_categories, "Categories")

BOOL_ACCESSOR (g_corvel_entry_get_no_display, "NoDisplay")
BOOL_ACCESSOR (g_corvel_entry_get_hidden, "Hidden")
BOOL_ACCESSOR (g_corvel_entry_get_startup_notify, "StartupNotify")
BOOL_ACCESSOR (g_corvel_entry_get_terminal, "Terminal")

bool
g_corvel_entry_get_support_mime_parents (GCorvelEntry *entry)
{
  tolvane_return_val_if_fail (entry != NULL, false);

  /* The error is needed here, unlike in the generic query: a missing key
   * means true, a missing group or an unreadable value false. */
  g_autoptr (GError) error = NULL;
  gboolean value = g_key_file_get_boolean (entry->key_file, DESKTOP_ENTRY,
                                           "SupportMimeParents", &error);
  if (error == NULL)
    return value != FALSE;
  return g_error_matches (error, G_KEY_FILE_ERROR,
                          G_KEY_FILE_ERROR_KEY_NOT_FOUND);
}
