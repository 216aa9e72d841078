/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* libtolvane-glib: typed queries over desktop entry files, read through
 * GLib's GKeyFile. */

#ifndef TOLVANE_GLIB_H
#define TOLVANE_GLIB_H

#include <stdbool.h>

#include <glib.h>

#if defined(TOLVANE_GLIB_COMPILATION)
#define TOLVANE_EXPORT __attribute__ ((visibility ("default")))
#else
#define TOLVANE_EXPORT
#endif

/* The conventions, in full on the reference's page Conventions
 * (tolvane-glib-conventions.html in share/gtk-doc/html/tolvane-glib):
 * a gchar * result is freed with g_free(), a gchar ** one with g_strfreev(),
 * and a length may be NULL; NULL or false means absent or unreadable; bool
 * is one byte, exactly 0 or 1; no GError reaches the caller, and only a NULL
 * entry or a file that does not load is logged; one entry may be queried
 * from several threads.
 *
 * The reference documents every function. The accessors, generated from
 * one list and without a definition of their own, have their doc comments
 * here; the other functions have theirs beside their definitions. */

/* Declarations stay in columns, as in GLib's own headers. */
/* clang-format off */
G_BEGIN_DECLS

/**
 * GCorvelEntry:
 *
 * An opaque, reference-counted handle on one parsed desktop entry. It holds
 * one reference on its #GKeyFile and remembers the application group once
 * found. Its fields are private.
 */
typedef struct _GCorvelEntry GCorvelEntry;

/* Lifecycle */

TOLVANE_EXPORT
GCorvelEntry *g_corvel_entry_new_from_keyfile           (GKeyFile     *key_file);
TOLVANE_EXPORT
GCorvelEntry *g_corvel_entry_new_from_filename          (const gchar  *path);
TOLVANE_EXPORT
GCorvelEntry *g_corvel_entry_new_from_bytes             (const gchar  *bytes,
                                                         gsize         length);
TOLVANE_EXPORT
GCorvelEntry *g_corvel_entry_ref                        (GCorvelEntry *entry);
TOLVANE_EXPORT
void          g_corvel_entry_unref                      (GCorvelEntry *entry);

/* Queries by group and key */

TOLVANE_EXPORT
gchar        *g_corvel_entry_value                      (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar       **g_corvel_entry_strv_value                 (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key,
                                                         gsize        *length);
TOLVANE_EXPORT
bool          g_corvel_entry_bool_value                 (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key);
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_locale_string          (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key) G_GNUC_MALLOC;
TOLVANE_EXPORT
bool          g_corvel_entry_contains                   (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key);
TOLVANE_EXPORT
bool          g_corvel_entry_contains_group             (GCorvelEntry *entry,
                                                         const gchar  *group);
TOLVANE_EXPORT
gchar       **g_corvel_entry_group_keys                 (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         gsize        *length);
TOLVANE_EXPORT
gchar       **g_corvel_entry_groups                     (GCorvelEntry *entry,
                                                         gsize        *length);
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_start_group            (GCorvelEntry *entry) G_GNUC_MALLOC;

/* "Desktop Entry" accessors: one key each, read as the query of its kind */

/**
 * g_corvel_entry_get_app_type:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Type" key as text: the kind of entry.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_app_type               (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_version:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Version" key as text.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_version                (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_name_unlocalized:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Name" key as text. For the translated name ask
 * g_corvel_entry_get_locale_string() for "Desktop Entry" and "Name".
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_name_unlocalized       (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_generic_name:
 * @entry: a #GCorvelEntry
 *
 * Reads the "GenericName" key as text.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_generic_name           (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_comment:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Comment" key as text.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_comment                (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_icon:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Icon" key as text.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_icon                   (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_try_exec:
 * @entry: a #GCorvelEntry
 *
 * Reads the "TryExec" key as text.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_try_exec               (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_exec:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Exec" key as text, field codes such as `%U` left in place.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_exec                   (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_path:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Path" key as text: the working directory.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_path                   (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_startup_wm_class:
 * @entry: a #GCorvelEntry
 *
 * Reads the "StartupWMClass" key as text.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_startup_wm_class       (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_url:
 * @entry: a #GCorvelEntry
 *
 * Reads the "URL" key as text.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_url                    (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_x_vorlo_service:
 * @entry: a #GCorvelEntry
 *
 * Reads the "X-Vorlo-Service" key as text.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_x_vorlo_service        (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_service_exec:
 * @entry: a #GCorvelEntry
 *
 * Reads the "X-Service-Exec" key as text.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_service_exec           (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_x_vorlo_object_path:
 * @entry: a #GCorvelEntry
 *
 * Reads the "X-Vorlo-Object-Path" key as text; its name has no `get_`.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_x_vorlo_object_path        (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_x_vorlo_method:
 * @entry: a #GCorvelEntry
 *
 * Reads the "X-Vorlo-Method" key as text.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_x_vorlo_method         (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_x_orvo_single_instance:
 * @entry: a #GCorvelEntry
 *
 * Reads the "X-Orvo-Signle-Instance" key as text. The key is spelt as
 * stored files spell it; a key spelt "X-Orvo-Single-Instance" is not seen,
 * and the value is the raw text, not a boolean.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_x_orvo_single_instance (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_only_show_in:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads the "OnlyShowIn" key as a list: the desktops to show it in.
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list
 */
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_only_show_in           (GCorvelEntry *entry,
                                                         gsize        *length);

/**
 * g_corvel_entry_get_not_show_in:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads the "NotShowIn" key as a list: the desktops to hide it in.
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list
 */
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_not_show_in            (GCorvelEntry *entry,
                                                         gsize        *length);

/**
 * g_corvel_entry_get_mime_type:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads the "MimeType" key as a list.
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list
 */
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_mime_type              (GCorvelEntry *entry,
                                                         gsize        *length);

/**
 * g_corvel_entry_get_categories:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads the "Categories" key as a list.
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list
 */
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_categories             (GCorvelEntry *entry,
                                                         gsize        *length);

/**
 * g_corvel_entry_get_no_display:
 * @entry: a #GCorvelEntry
 *
 * Reads the "NoDisplay" key as a boolean.
 * Returns: true if the value reads as true
 */
TOLVANE_EXPORT
bool          g_corvel_entry_get_no_display             (GCorvelEntry *entry);

/**
 * g_corvel_entry_get_hidden:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Hidden" key as a boolean.
 * Returns: true if the value reads as true
 */
TOLVANE_EXPORT
bool          g_corvel_entry_get_hidden                 (GCorvelEntry *entry);

/**
 * g_corvel_entry_get_startup_notify:
 * @entry: a #GCorvelEntry
 *
 * Reads the "StartupNotify" key as a boolean.
 * Returns: true if the value reads as true
 */
TOLVANE_EXPORT
bool          g_corvel_entry_get_startup_notify         (GCorvelEntry *entry);

/**
 * g_corvel_entry_get_terminal:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Terminal" key as a boolean.
 * Returns: true if the value reads as true
 */
TOLVANE_EXPORT
bool          g_corvel_entry_get_terminal               (GCorvelEntry *entry);

/**
 * g_corvel_entry_get_support_mime_parents:
 * @entry: a #GCorvelEntry
 *
 * Reads the "SupportMimeParents" key as a boolean, true when the group
 * lacks it. Its %NULL-entry message names this function.
 * Returns: true if the value reads as true or the group exists without it
 */
TOLVANE_EXPORT
bool          g_corvel_entry_get_support_mime_parents   (GCorvelEntry *entry);

/* Application section */

/**
 * g_corvel_entry_get_app_name:
 * @entry: a #GCorvelEntry
 *
 * Reads the "ApplicationName" key as text.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_app_name               (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_app_orgname:
 * @entry: a #GCorvelEntry
 *
 * Reads the "OrganizationName" key as text.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_app_orgname            (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_sandboxing:
 * @entry: a #GCorvelEntry
 *
 * Reads the "Sandboxing" key as text: the confinement mode.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_sandboxing             (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_exec_dbus:
 * @entry: a #GCorvelEntry
 *
 * Reads the "ExecDBus" key as text: the D-Bus exec line.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_exec_dbus              (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_data_directory:
 * @entry: a #GCorvelEntry
 *
 * Reads the "DataDirectory" key as text.
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_data_directory         (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_app_permissions:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads the "Permissions" key as a list.
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list
 */
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_app_permissions        (GCorvelEntry *entry,
                                                         gsize        *length);
TOLVANE_EXPORT
gchar        *g_corvel_entry_app_str_value              (GCorvelEntry *entry,
                                                         const gchar  *key) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar       **g_corvel_entry_app_strv_value             (GCorvelEntry *entry,
                                                         const gchar  *key,
                                                         gsize        *length);
TOLVANE_EXPORT
bool          g_corvel_entry_app_bool_value             (GCorvelEntry *entry,
                                                         const gchar  *key);
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_application_id         (GCorvelEntry *entry) G_GNUC_MALLOC;

G_END_DECLS
/* clang-format on */

G_DEFINE_AUTOPTR_CLEANUP_FUNC (GCorvelEntry, g_corvel_entry_unref)

#endif /* TOLVANE_GLIB_H */
