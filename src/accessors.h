/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Every fixed-key accessor of the library with the key it reads, the kind
 * of its result and the group it reads from. Internal: the inspector, the
 * fuzz target and the tests walk this one table instead of keeping lists of
 * their own. The library does not read it; its forwarders stand alone. */
#ifndef TOLVANE_ACCESSORS_H
#define TOLVANE_ACCESSORS_H

#include "tolvane-glib.h"

typedef enum
{
  TOLVANE_KIND_TEXT,
  TOLVANE_KIND_LIST,
  TOLVANE_KIND_BOOL,
} TolvaneKind;

typedef enum
{
  TOLVANE_FAMILY_DESKTOP,     /* the "Desktop Entry" group */
  TOLVANE_FAMILY_APPLICATION, /* the application group */
} TolvaneFamily;

typedef struct
{
  const char *function;
  const char *key;
  TolvaneKind kind;
  TolvaneFamily family;
  /* Exactly one of these is set, the one of @kind. */
  gchar *(*text) (GCorvelEntry *entry);
  gchar **(*list) (GCorvelEntry *entry, gsize *length);
  bool (*boolean) (GCorvelEntry *entry);
  /* "SupportMimeParents" is true when its group lacks it. */
  bool true_when_missing;
} TolvaneAccessor;

#define TOLVANE_TEXT(fn, key, family)                                          \
  {                                                                            \
#fn, key, TOLVANE_KIND_TEXT, family, fn, NULL, NULL, false                 \
  }
#define TOLVANE_LIST(fn, key, family)                                          \
  {                                                                            \
#fn, key, TOLVANE_KIND_LIST, family, NULL, fn, NULL, false                 \
  }
#define TOLVANE_BOOL(fn, key, family, missing)                                 \
  {                                                                            \
#fn, key, TOLVANE_KIND_BOOL, family, NULL, NULL, fn, missing               \
  }

#define TOLVANE_D TOLVANE_FAMILY_DESKTOP
#define TOLVANE_A TOLVANE_FAMILY_APPLICATION

static const TolvaneAccessor tolvane_accessors[] = {
  TOLVANE_TEXT (g_corvel_entry_get_app_type, "Type", TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_version, "Version", TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_name_unlocalized, "Name", TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_generic_name, "GenericName", TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_comment, "Comment", TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_icon, "Icon", TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_try_exec, "TryExec", TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_exec, "Exec", TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_path, "Path", TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_startup_wm_class, "StartupWMClass",
                TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_url, "URL", TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_x_vorlo_service, "X-Vorlo-Service",
                TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_service_exec, "X-Service-Exec", TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_x_vorlo_object_path, "X-Vorlo-Object-Path",
                TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_x_vorlo_method, "X-Vorlo-Method", TOLVANE_D),
  TOLVANE_TEXT (g_corvel_entry_get_x_orvo_single_instance,
                "X-Orvo-Signle-Instance", TOLVANE_D),
  TOLVANE_LIST (g_corvel_entry_get_only_show_in, "OnlyShowIn", TOLVANE_D),
  TOLVANE_LIST (g_corvel_entry_get_not_show_in, "NotShowIn", TOLVANE_D),
  TOLVANE_LIST (g_corvel_entry_get_mime_type, "MimeType", TOLVANE_D),
  TOLVANE_LIST (g_corvel_entry_get_categories, "Categories", TOLVANE_D),
  TOLVANE_BOOL (g_corvel_entry_get_no_display, "NoDisplay", TOLVANE_D, false),
  TOLVANE_BOOL (g_corvel_entry_get_hidden, "Hidden", TOLVANE_D, false),
  TOLVANE_BOOL (g_corvel_entry_get_startup_notify, "StartupNotify", TOLVANE_D,
                false),
  TOLVANE_BOOL (g_corvel_entry_get_terminal, "Terminal", TOLVANE_D, false),
  TOLVANE_BOOL (g_corvel_entry_get_support_mime_parents, "SupportMimeParents",
                TOLVANE_D, true),
  TOLVANE_TEXT (g_corvel_entry_get_app_orgname, "OrganizationName", TOLVANE_A),
  TOLVANE_TEXT (g_corvel_entry_get_app_name, "ApplicationName", TOLVANE_A),
  TOLVANE_TEXT (g_corvel_entry_get_sandboxing, "Sandboxing", TOLVANE_A),
  TOLVANE_TEXT (g_corvel_entry_get_exec_dbus, "ExecDBus", TOLVANE_A),
  TOLVANE_TEXT (g_corvel_entry_get_data_directory, "DataDirectory", TOLVANE_A),
  TOLVANE_LIST (g_corvel_entry_get_app_permissions, "Permissions", TOLVANE_A),
};

#undef TOLVANE_D
#undef TOLVANE_A

#define TOLVANE_N_ACCESSORS                                                    \
  (sizeof (tolvane_accessors) / sizeof (tolvane_accessors[0]))

#endif /* TOLVANE_ACCESSORS_H */
