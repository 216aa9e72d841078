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

/* The conventions, in full on the reference's "Conventions" page,
 * share/gtk-doc/html/tolvane-glib/tolvane-glib-conventions.html:
 * - a gchar * result is freed with g_free(), a gchar ** one with
 *   g_strfreev(); an optional length may be NULL;
 * - NULL or false means absent: a missing group or key, a value that is
 *   not UTF-8 or, from GLib 2.77.3, holds an invalid escape;
 * - booleans are the one-byte bool, exactly 0 or 1;
 * - no GError reaches the caller; only a NULL entry (critical) and a file
 *   that does not load (warning) are logged;
 * - no global state: one entry may be queried from several threads.
 * The doc comments below give only what is particular to each function;
 * the reference gives the key each accessor reads. */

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
TOLVANE_EXPORT
GCorvelEntry *g_corvel_entry_new_from_keyfile           (GKeyFile     *key_file);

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
TOLVANE_EXPORT
GCorvelEntry *g_corvel_entry_new_from_filename          (const gchar  *path);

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
TOLVANE_EXPORT
GCorvelEntry *g_corvel_entry_new_from_bytes             (const gchar  *bytes,
                                                         gsize         length);

/**
 * g_corvel_entry_ref:
 * @entry: a #GCorvelEntry
 *
 * Takes one more reference on @entry, atomically.
 *
 * Returns: (transfer full): @entry
 */
TOLVANE_EXPORT
GCorvelEntry *g_corvel_entry_ref                        (GCorvelEntry *entry);

/**
 * g_corvel_entry_unref:
 * @entry: (nullable) (transfer full): a #GCorvelEntry, or %NULL
 *
 * Drops one reference on @entry, atomically. The last one releases the key
 * file and frees the entry. %NULL is accepted silently.
 */
TOLVANE_EXPORT
void          g_corvel_entry_unref                      (GCorvelEntry *entry);

/* Queries by group and key */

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
TOLVANE_EXPORT
gchar        *g_corvel_entry_value                      (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key) G_GNUC_MALLOC;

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
TOLVANE_EXPORT
gchar       **g_corvel_entry_strv_value                 (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key,
                                                         gsize        *length);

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
TOLVANE_EXPORT
bool          g_corvel_entry_bool_value                 (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key);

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
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_locale_string          (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key) G_GNUC_MALLOC;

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
TOLVANE_EXPORT
bool          g_corvel_entry_contains                   (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key);

/**
 * g_corvel_entry_contains_group:
 * @entry: a #GCorvelEntry
 * @group: a group name
 *
 * Tells whether the file has @group.
 *
 * Returns: true if the group is present
 */
TOLVANE_EXPORT
bool          g_corvel_entry_contains_group             (GCorvelEntry *entry,
                                                         const gchar  *group);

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
TOLVANE_EXPORT
gchar       **g_corvel_entry_group_keys                 (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         gsize        *length);

/**
 * g_corvel_entry_groups:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of groups
 *
 * Lists the groups of the file in file order.
 *
 * Returns: (transfer full) (array zero-terminated=1): the group names
 */
TOLVANE_EXPORT
gchar       **g_corvel_entry_groups                     (GCorvelEntry *entry,
                                                         gsize        *length);

/**
 * g_corvel_entry_get_start_group:
 * @entry: a #GCorvelEntry
 *
 * Names the first group of the file, usually "Desktop Entry".
 *
 * Returns: (transfer full) (nullable): the group name, or %NULL if the file
 *   has no group
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_start_group            (GCorvelEntry *entry) G_GNUC_MALLOC;

/* "Desktop Entry" accessors: one key each, read as the query of its kind */

TOLVANE_EXPORT
gchar        *g_corvel_entry_get_app_type               (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_version                (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_name_unlocalized       (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_generic_name           (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_comment                (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_icon                   (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_try_exec               (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_exec                   (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_path                   (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_startup_wm_class       (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_url                    (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_x_vorlo_service        (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_service_exec           (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_x_vorlo_object_path        (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_x_vorlo_method         (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_x_orvo_single_instance (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_only_show_in           (GCorvelEntry *entry,
                                                         gsize        *length);
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_not_show_in            (GCorvelEntry *entry,
                                                         gsize        *length);
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_mime_type              (GCorvelEntry *entry,
                                                         gsize        *length);
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_categories             (GCorvelEntry *entry,
                                                         gsize        *length);
TOLVANE_EXPORT
bool          g_corvel_entry_get_no_display             (GCorvelEntry *entry);
TOLVANE_EXPORT
bool          g_corvel_entry_get_hidden                 (GCorvelEntry *entry);
TOLVANE_EXPORT
bool          g_corvel_entry_get_startup_notify         (GCorvelEntry *entry);
TOLVANE_EXPORT
bool          g_corvel_entry_get_terminal               (GCorvelEntry *entry);
TOLVANE_EXPORT
bool          g_corvel_entry_get_support_mime_parents   (GCorvelEntry *entry);

/* Application section */

TOLVANE_EXPORT
gchar        *g_corvel_entry_get_app_name               (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_app_orgname            (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_sandboxing             (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_exec_dbus              (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_data_directory         (GCorvelEntry *entry) G_GNUC_MALLOC;
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_app_permissions        (GCorvelEntry *entry,
                                                         gsize        *length);

/**
 * g_corvel_entry_app_str_value:
 * @entry: a #GCorvelEntry
 * @key: a key name
 *
 * Reads @key from the application section as text, as
 * g_corvel_entry_value() does from a named group.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_app_str_value              (GCorvelEntry *entry,
                                                         const gchar  *key) G_GNUC_MALLOC;

/**
 * g_corvel_entry_app_strv_value:
 * @entry: a #GCorvelEntry
 * @key: a key name
 * @length: (out) (optional): return location for the number of strings
 *
 * Reads @key from the application section as a list of strings, as
 * g_corvel_entry_strv_value() does from a named group.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list,
 *   or %NULL
 */
TOLVANE_EXPORT
gchar       **g_corvel_entry_app_strv_value             (GCorvelEntry *entry,
                                                         const gchar  *key,
                                                         gsize        *length);

/**
 * g_corvel_entry_app_bool_value:
 * @entry: a #GCorvelEntry
 * @key: a key name
 *
 * Reads @key from the application section as a boolean, as
 * g_corvel_entry_bool_value() does from a named group.
 *
 * Returns: true only if the section has the key and it reads as true
 */
TOLVANE_EXPORT
bool          g_corvel_entry_app_bool_value             (GCorvelEntry *entry,
                                                         const gchar  *key);

/**
 * g_corvel_entry_get_application_id:
 * @entry: a #GCorvelEntry
 *
 * Builds the application id: "OrganizationName", a full stop and
 * "ApplicationName" from the application section. An empty name counts as
 * present. The names are not checked: validate the id before building a
 * path or bus name from it.
 *
 * Returns: (transfer full) (nullable): the application id, or %NULL if
 *   either name is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_application_id         (GCorvelEntry *entry) G_GNUC_MALLOC;

G_END_DECLS
/* clang-format on */

G_DEFINE_AUTOPTR_CLEANUP_FUNC (GCorvelEntry, g_corvel_entry_unref)

#endif /* TOLVANE_GLIB_H */
