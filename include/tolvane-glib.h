/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* tolvane-glib: typed queries over desktop entry files.
 *
 * Conventions, stated once for every function below:
 *
 *  - A GCorvelEntry is an opaque, reference-counted handle on one parsed
 *    file. Constructors return it with one reference; release each reference
 *    with g_corvel_entry_unref() (or hold it in g_autoptr(GCorvelEntry)).
 *    Reference counting is atomic; queries only read.
 *  - Every gchar * result is a new string the caller frees with g_free();
 *    NULL means absent.
 *  - Every gchar ** result is a new NULL-terminated array the caller frees
 *    with g_strfreev(); NULL means absent. The optional @length (may be NULL)
 *    receives the number of elements, not counting the terminating NULL.
 *  - Booleans are the one-byte bool of <stdbool.h>, always exactly 0 or 1.
 *  - Group and key names are read and never kept.
 *  - No error objects reach the caller. A NULL entry is a programming error:
 *    it logs a critical message and gives NULL or false.
 */
#ifndef TOLVANE_GLIB_H
#define TOLVANE_GLIB_H

#include <stdbool.h>

#include <glib.h>

#if defined(TOLVANE_GLIB_COMPILATION)
#define TOLVANE_EXPORT __attribute__ ((visibility ("default")))
#else
#define TOLVANE_EXPORT
#endif

/* Declarations stay aligned in columns, as in GLib's own headers. */
/* clang-format off */
G_BEGIN_DECLS

typedef struct _GCorvelEntry GCorvelEntry;

/* Lifecycle. The keyfile constructor shares the caller's key file, so later
 * changes to it are visible through the entry. The path and buffer
 * constructors log one warning and return NULL when the text does not load;
 * a @length of (gsize) -1 means @bytes is NUL-terminated. */

/**
 * Returns: (transfer full) (nullable): a new entry on @key_file.
 */
TOLVANE_EXPORT GCorvelEntry *g_corvel_entry_new_from_keyfile  (GKeyFile     *key_file);
/**
 * Returns: (transfer full) (nullable): a new entry, or NULL if @path does not load.
 */
TOLVANE_EXPORT GCorvelEntry *g_corvel_entry_new_from_filename (const gchar  *path);
/**
 * Returns: (transfer full) (nullable): a new entry, or NULL if @bytes does not parse.
 */
TOLVANE_EXPORT GCorvelEntry *g_corvel_entry_new_from_bytes    (const gchar  *bytes,
                                                               gsize         length);
/**
 * Returns: (transfer full): @entry, with one more reference.
 */
TOLVANE_EXPORT GCorvelEntry *g_corvel_entry_ref               (GCorvelEntry *entry);
/* Drops one reference; NULL is accepted silently. */
TOLVANE_EXPORT void          g_corvel_entry_unref             (GCorvelEntry *entry);

/* Generic queries by group and key. The value, strv_value and bool_value
 * queries return NULL or false at once, silently, for a NULL @group; the
 * others hand every argument to GKeyFile unchanged.
 *
 * Returns: (transfer full) (nullable) for text and lists; lists are
 * (array zero-terminated=1) and @length is (out) (optional). */

TOLVANE_EXPORT gchar  *g_corvel_entry_value             (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key) G_GNUC_MALLOC;
TOLVANE_EXPORT gchar **g_corvel_entry_strv_value        (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key,
                                                         gsize        *length);
TOLVANE_EXPORT bool    g_corvel_entry_bool_value        (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key);
/* The value for the current locale, or the untranslated one. */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_locale_string (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key) G_GNUC_MALLOC;
TOLVANE_EXPORT bool    g_corvel_entry_contains          (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         const gchar  *key);
TOLVANE_EXPORT bool    g_corvel_entry_contains_group    (GCorvelEntry *entry,
                                                         const gchar  *group);
TOLVANE_EXPORT gchar **g_corvel_entry_group_keys        (GCorvelEntry *entry,
                                                         const gchar  *group,
                                                         gsize        *length);
/* Group names in file order. */
TOLVANE_EXPORT gchar **g_corvel_entry_groups            (GCorvelEntry *entry,
                                                         gsize        *length);
/* The name of the first group. */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_start_group   (GCorvelEntry *entry) G_GNUC_MALLOC;

/* Desktop Entry accessors: each reads one fixed key of the "Desktop Entry"
 * group through the query of its kind above, so a NULL entry is reported in
 * that query's name. Text results are (transfer full) (nullable); list
 * results are (transfer full) (nullable) (array zero-terminated=1) with
 * @length (out) (optional); booleans are true only when the key is present
 * and reads as true. Keys are named after each declaration. */

TOLVANE_EXPORT gchar  *g_corvel_entry_get_app_type              (GCorvelEntry *entry) G_GNUC_MALLOC; /* Type */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_version               (GCorvelEntry *entry) G_GNUC_MALLOC; /* Version */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_name_unlocalized      (GCorvelEntry *entry) G_GNUC_MALLOC; /* Name, untranslated */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_generic_name          (GCorvelEntry *entry) G_GNUC_MALLOC; /* GenericName */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_comment               (GCorvelEntry *entry) G_GNUC_MALLOC; /* Comment */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_icon                  (GCorvelEntry *entry) G_GNUC_MALLOC; /* Icon */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_try_exec              (GCorvelEntry *entry) G_GNUC_MALLOC; /* TryExec */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_exec                  (GCorvelEntry *entry) G_GNUC_MALLOC; /* Exec */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_path                  (GCorvelEntry *entry) G_GNUC_MALLOC; /* Path */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_startup_wm_class      (GCorvelEntry *entry) G_GNUC_MALLOC; /* StartupWMClass */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_url                   (GCorvelEntry *entry) G_GNUC_MALLOC; /* URL */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_x_vorlo_service       (GCorvelEntry *entry) G_GNUC_MALLOC; /* X-Vorlo-Service */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_service_exec          (GCorvelEntry *entry) G_GNUC_MALLOC; /* X-Service-Exec */
TOLVANE_EXPORT gchar  *g_corvel_entry_x_vorlo_object_path       (GCorvelEntry *entry) G_GNUC_MALLOC; /* X-Vorlo-Object-Path */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_x_vorlo_method        (GCorvelEntry *entry) G_GNUC_MALLOC; /* X-Vorlo-Method */
/* The raw text of "X-Orvo-Signle-Instance", spelt as stored files spell it. */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_x_orvo_single_instance (GCorvelEntry *entry) G_GNUC_MALLOC;

TOLVANE_EXPORT gchar **g_corvel_entry_get_only_show_in          (GCorvelEntry *entry,
                                                                  gsize        *length); /* OnlyShowIn */
TOLVANE_EXPORT gchar **g_corvel_entry_get_not_show_in           (GCorvelEntry *entry,
                                                                  gsize        *length); /* NotShowIn */
TOLVANE_EXPORT gchar **g_corvel_entry_get_mime_type             (GCorvelEntry *entry,
                                                                  gsize        *length); /* MimeType */
TOLVANE_EXPORT gchar **g_corvel_entry_get_categories            (GCorvelEntry *entry,
                                                                  gsize        *length); /* Categories */

TOLVANE_EXPORT bool    g_corvel_entry_get_no_display            (GCorvelEntry *entry); /* NoDisplay */
TOLVANE_EXPORT bool    g_corvel_entry_get_hidden                (GCorvelEntry *entry); /* Hidden */
TOLVANE_EXPORT bool    g_corvel_entry_get_startup_notify        (GCorvelEntry *entry); /* StartupNotify */
TOLVANE_EXPORT bool    g_corvel_entry_get_terminal              (GCorvelEntry *entry); /* Terminal */
/* "SupportMimeParents": true when the "Desktop Entry" group lacks the key,
 * false when the group is missing or the value is not a boolean. */
TOLVANE_EXPORT bool    g_corvel_entry_get_support_mime_parents  (GCorvelEntry *entry);

/* Application section: read from the first of the groups "X-Application",
 * "X-Tarnhold" and "Tarnhold" that the file has, found on the first query
 * and then kept for the life of the entry. Keys are not looked up in the
 * other groups. Without any of them every query gives NULL or false,
 * silently. Result annotations as for the Desktop Entry accessors. */

TOLVANE_EXPORT gchar  *g_corvel_entry_get_app_name              (GCorvelEntry *entry) G_GNUC_MALLOC; /* ApplicationName */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_app_orgname           (GCorvelEntry *entry) G_GNUC_MALLOC; /* OrganizationName */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_sandboxing            (GCorvelEntry *entry) G_GNUC_MALLOC; /* Sandboxing */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_exec_dbus             (GCorvelEntry *entry) G_GNUC_MALLOC; /* ExecDBus */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_data_directory        (GCorvelEntry *entry) G_GNUC_MALLOC; /* DataDirectory */
TOLVANE_EXPORT gchar **g_corvel_entry_get_app_permissions       (GCorvelEntry *entry,
                                                                  gsize        *length); /* Permissions */
TOLVANE_EXPORT gchar  *g_corvel_entry_app_str_value             (GCorvelEntry *entry,
                                                                  const gchar  *key) G_GNUC_MALLOC;
TOLVANE_EXPORT gchar **g_corvel_entry_app_strv_value            (GCorvelEntry *entry,
                                                                  const gchar  *key,
                                                                  gsize        *length);
TOLVANE_EXPORT bool    g_corvel_entry_app_bool_value            (GCorvelEntry *entry,
                                                                  const gchar  *key);
/**
 * Returns: (transfer full) (nullable): "OrganizationName", a full stop and
 * "ApplicationName", or NULL when either is missing. The names are not
 * checked: validate the id before building a path or bus name from it.
 */
TOLVANE_EXPORT gchar  *g_corvel_entry_get_application_id        (GCorvelEntry *entry) G_GNUC_MALLOC;

G_END_DECLS
/* clang-format on */

G_DEFINE_AUTOPTR_CLEANUP_FUNC (GCorvelEntry, g_corvel_entry_unref)

#endif /* TOLVANE_GLIB_H */
