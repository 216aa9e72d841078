/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* The reference has one page per family of functions; each SECTION block
 * below is the top of one page. */

/**
 * SECTION:entry
 * @title: GCorvelEntry
 * @section_id: tolvane-glib-GCorvelEntry
 * @short_description: the handle on one desktop entry file; the conventions
 *   of every function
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
 * ## Conventions {#tolvane-glib-conventions}
 *
 * - Ownership: constructors return an entry with one reference; release
 *   each reference with g_corvel_entry_unref(), or hold it in
 *   `g_autoptr(GCorvelEntry)`. Every `gchar *` result is a new string that
 *   the caller frees with g_free(), every `gchar **` result a new
 *   %NULL-terminated array that the caller frees with g_strfreev(); %NULL
 *   means absent. The optional @length (which may be %NULL) receives the
 *   number of strings, not counting the terminating %NULL. Results are
 *   copies and outlive the entry; group and key names are read and never
 *   kept. An entry made by g_corvel_entry_new_from_keyfile() shares the
 *   caller's key file, so later changes to it are seen through the entry.
 * - Booleans: the one-byte `bool` of `<stdbool.h>`, always exactly 0 or 1,
 *   not the int-sized #gboolean. A boolean query answers false for a
 *   missing group, a missing key and a value that is not a boolean alike;
 *   g_corvel_entry_get_support_mime_parents() is the one exception.
 * - Failures: no #GError reaches the caller; absence is %NULL or false. A
 *   %NULL entry is a programming error, reported by a critical message. A
 *   file that does not load gives %NULL and one warning. The messages are
 *   listed below, and nothing else is logged.
 * - Threads: the library keeps no global state, starts no threads and
 *   takes no locks. Reference counting is atomic, so g_corvel_entry_ref()
 *   and g_corvel_entry_unref() may be called on one entry from any thread.
 *   Queries only read, so several threads may query one entry at once; the
 *   one write, the application group found by the first application query,
 *   is atomic and stores the same value from every thread. A #GKeyFile
 *   shared with g_corvel_entry_new_from_keyfile() must not change while
 *   another thread queries it. Take one reference per thread rather than
 *   one per query: every reference change writes the one shared count.
 *
 * [What a value can be][tolvane-glib-values] (text that is not UTF-8,
 * dropped translations, empty lists) and the
 * [answers that follow the GLib release][tolvane-glib-glib-releases] are
 * described with the queries by group and key.
 *
 * ## Messages {#tolvane-glib-messages}
 *
 * The library logs without a log domain, at two levels only:
 *
 * - Warning: g_corvel_entry_new_from_filename() and
 *   g_corvel_entry_new_from_bytes() log one warning for every file or
 *   buffer that does not load, `Could not load desktop entry from "PATH":
 *   REASON` or `Could not load desktop entry from data: REASON`, where
 *   REASON is GLib's message, and give %NULL. Under
 *   `G_DEBUG=fatal-warnings` that warning aborts the program. To load files
 *   that may be broken without a warning, load a #GKeyFile yourself, read
 *   its #GError, and make the entry with g_corvel_entry_new_from_keyfile():
 *   |[<!-- language="C" -->
 *   g_autoptr (GKeyFile) key_file = g_key_file_new ();
 *   g_autoptr (GError) error = NULL;
 *   if (!g_key_file_load_from_file (key_file, path, G_KEY_FILE_NONE, &error))
 *     return report (path, error->message);
 *   g_autoptr (GCorvelEntry) entry =
 *       g_corvel_entry_new_from_keyfile (key_file);
 *   ]|
 * - Critical: a %NULL entry, or a %NULL key file, path or buffer given to a
 *   constructor, makes GLib's precondition check log a message naming the
 *   function and the failed expression, such as
 *   `g_corvel_entry_ref: assertion 'entry != NULL' failed`; the function
 *   then gives %NULL or false. The constructors check `key_file != NULL`,
 *   `path != NULL` and `bytes != NULL`. With a %NULL entry,
 *   - g_corvel_entry_ref(), the queries by group and key and
 *     g_corvel_entry_get_support_mime_parents() log one message naming
 *     themselves;
 *   - the other "Desktop Entry" accessors log one message naming the
 *     generic query they forward to: g_corvel_entry_value(),
 *     g_corvel_entry_strv_value() or g_corvel_entry_bool_value();
 *   - the application section's functions log two messages, the first
 *     naming `g_corvel_entry_app_group` (the group lookup), the second the
 *     generic query of their kind; g_corvel_entry_get_application_id()
 *     logs four, two for each name it reads;
 *   - g_corvel_entry_unref() accepts %NULL silently.
 *
 * GLib's own checks log in GLib's "GLib" domain, not the library's: a
 * %NULL key given to any query, or a %NULL group given to a query other
 * than g_corvel_entry_value(), g_corvel_entry_strv_value() and
 * g_corvel_entry_bool_value() (which answer a %NULL group silently), logs
 * a critical message naming GLib's function, such as
 * `g_key_file_get_keys: assertion 'group_name != NULL' failed`. With GLib
 * up to 2.76, reading a value that holds an invalid escape and ends in a
 * backslash, such as `Icon=foo\i\`, makes GLib itself print
 * `GLib-WARNING: GError set over the top of a previous GError`; that
 * message, too, is GLib's.
 */

/**
 * SECTION:queries
 * @title: Queries by group and key
 * @section_id: tolvane-glib-queries
 * @short_description: any key of any group, what the file holds, what a
 *   value can be, and the answers that follow the GLib release
 * @include: tolvane-glib.h
 *
 * These queries name the group and the key; every other query forwards to
 * one of them. g_corvel_entry_value(), g_corvel_entry_strv_value() and
 * g_corvel_entry_bool_value() read a key as text, a list or a boolean;
 * g_corvel_entry_get_locale_string() reads its translation.
 * g_corvel_entry_contains(), g_corvel_entry_contains_group(),
 * g_corvel_entry_group_keys(), g_corvel_entry_groups() and
 * g_corvel_entry_get_start_group() tell what the file holds. The
 * [conventions][tolvane-glib-conventions] hold for all of them.
 *
 * ## What a value can be {#tolvane-glib-values}
 *
 * The answers are GLib's #GKeyFile answers for the loaded file:
 *
 * - Text that is not valid UTF-8 comes back %NULL (a %NULL list, false for
 *   a boolean), exactly like a missing key. g_corvel_entry_contains() and
 *   g_corvel_entry_group_keys() still see the key.
 * - Translations into languages other than the current ones are dropped
 *   at load. The current languages are those of g_get_language_names()
 *   when the entry is made (`LANGUAGE`, `LC_ALL`, `LC_MESSAGES`, `LANG`).
 *   g_corvel_entry_group_keys() does not list the dropped keys, and under
 *   `LANG=C` `Name[fr]` is absent: g_corvel_entry_value() for it gives
 *   %NULL and g_corvel_entry_contains() false.
 * - Lists: `Categories=` gives an empty list (an array holding only the
 *   terminating %NULL, length 0), while `MimeType=;` gives a list holding
 *   one empty string (length 1). A missing key gives %NULL.
 * - Escapes such as `\s`, `\n`, `\t`, `\r` and `\\` are decoded in text;
 *   in lists `\;` is a semicolon within an item.
 *
 * ## Answers that follow the GLib release {#tolvane-glib-glib-releases}
 *
 * The library hands GLib's answer through, on purpose: a caller gets what
 * #GKeyFile itself answers on the GLib it runs with. Three answers differ
 * between GLib releases:
 *
 * <informaltable>
 * <tgroup cols="3">
 * <thead><row><entry>value in the file</entry><entry>GLib 2.58-2.74</entry>
 * <entry>GLib 2.84 and 2.90</entry></row></thead>
 * <tbody>
 * <row><entry>an invalid escape (<literal>\q</literal>,
 * <literal>\;</literal> in a plain string) or a trailing
 * backslash</entry><entry>the raw text (a trailing backslash is
 * dropped)</entry><entry>%NULL</entry></row>
 * <row><entry><literal>Name[de]=Hallo\;Welt</literal>, read translated
 * under <literal>LANGUAGE=de</literal></entry>
 * <entry><literal>Hallo\;Welt</literal></entry><entry>the untranslated
 * value</entry></row>
 * <row><entry><literal>Name[C]=…</literal>, read translated under
 * <literal>LANG=C</literal> or unset</entry><entry>the
 * <literal>Name[C]</literal> value</entry><entry>the plain
 * <literal>Name</literal></entry></row>
 * </tbody>
 * </tgroup>
 * </informaltable>
 *
 * The first change came with GLib 2.77.3, the second with 2.83.4. The
 * library needs GLib 2.66 or later.
 */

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
 * g_corvel_entry_get_support_mime_parents() is the one with its own rule:
 * true when the group exists without the key. The translated name is
 * `g_corvel_entry_get_locale_string (entry, "Desktop Entry", "Name")`.
 * The [conventions][tolvane-glib-conventions] hold for all of them.
 */

/**
 * SECTION:application
 * @title: The application section
 * @section_id: tolvane-glib-application
 * @short_description: who the application is and how it is confined
 * @include: tolvane-glib.h
 *
 * Besides the "Desktop Entry" group, a file may have an application
 * section. It is read from the first of the groups "X-Application",
 * "X-Tarnhold" and "Tarnhold" that the file has. The choice is made by the
 * first application query that finds one of them and then kept for the
 * life of the entry, even if a shared key file changes later; while none
 * is found, every query looks again. Keys are never looked up in the other
 * two groups. Without any of the three, every application query gives
 * %NULL or false, silently. The [conventions][tolvane-glib-conventions]
 * hold for all of them.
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
 * Returns: (transfer full) (nullable): the value, or %NULL if the group or
 *   key is missing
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
 * @length: (out) (optional): return location for the number of strings, or
 *   %NULL
 *
 * Reads @key of @group as a list of strings separated by `;`. A %NULL
 * @group gives %NULL at once, silently.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list,
 *   or %NULL if the group or key is missing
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
 * Returns: true if the key is present and reads as true; false if it reads
 *   as false, is missing or is not a boolean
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
 * Returns: (transfer full) (nullable): the value, or %NULL if the group or
 *   key is missing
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
 * @length: (out) (optional): return location for the number of keys, or
 *   %NULL
 *
 * Lists the keys of @group in file order, with the translations kept at
 * load: those into the current languages, such as `Name[de]` under
 * `LANGUAGE=de`. Translations into other languages are not listed.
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
 * @length: (out) (optional): return location for the number of groups, or
 *   %NULL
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

/* "Desktop Entry" accessors: text, lists, booleans */

/**
 * g_corvel_entry_get_app_type:
 * @entry: a #GCorvelEntry
 *
 * Reads "Type" from the "Desktop Entry" group, as g_corvel_entry_value().
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_app_type               (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_version:
 * @entry: a #GCorvelEntry
 *
 * Reads "Version" from the "Desktop Entry" group, as g_corvel_entry_value().
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_version                (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_name_unlocalized:
 * @entry: a #GCorvelEntry
 *
 * Reads "Name" from the "Desktop Entry" group, untranslated. For the
 * translated name ask g_corvel_entry_get_locale_string() for
 * "Desktop Entry" and "Name".
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_name_unlocalized       (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_generic_name:
 * @entry: a #GCorvelEntry
 *
 * Reads "GenericName" from the "Desktop Entry" group, untranslated.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_generic_name           (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_comment:
 * @entry: a #GCorvelEntry
 *
 * Reads "Comment" from the "Desktop Entry" group, untranslated.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_comment                (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_icon:
 * @entry: a #GCorvelEntry
 *
 * Reads "Icon" from the "Desktop Entry" group, untranslated.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_icon                   (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_try_exec:
 * @entry: a #GCorvelEntry
 *
 * Reads "TryExec" from the "Desktop Entry" group.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_try_exec               (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_exec:
 * @entry: a #GCorvelEntry
 *
 * Reads "Exec" from the "Desktop Entry" group, field codes such as `%U`
 * left in place.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_exec                   (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_path:
 * @entry: a #GCorvelEntry
 *
 * Reads "Path", the working directory, from the "Desktop Entry" group.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_path                   (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_startup_wm_class:
 * @entry: a #GCorvelEntry
 *
 * Reads "StartupWMClass" from the "Desktop Entry" group.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_startup_wm_class       (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_url:
 * @entry: a #GCorvelEntry
 *
 * Reads "URL" from the "Desktop Entry" group.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_url                    (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_x_vorlo_service:
 * @entry: a #GCorvelEntry
 *
 * Reads "X-Vorlo-Service" from the "Desktop Entry" group.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_x_vorlo_service        (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_service_exec:
 * @entry: a #GCorvelEntry
 *
 * Reads "X-Service-Exec" from the "Desktop Entry" group.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_service_exec           (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_x_vorlo_object_path:
 * @entry: a #GCorvelEntry
 *
 * Reads "X-Vorlo-Object-Path" from the "Desktop Entry" group. Unlike the
 * other accessors its name has no `get_`.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_x_vorlo_object_path        (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_x_vorlo_method:
 * @entry: a #GCorvelEntry
 *
 * Reads "X-Vorlo-Method" from the "Desktop Entry" group.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_x_vorlo_method         (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_x_orvo_single_instance:
 * @entry: a #GCorvelEntry
 *
 * Reads "X-Orvo-Signle-Instance", spelt as stored files spell it, from the
 * "Desktop Entry" group, as raw text rather than a boolean. A key spelt
 * "X-Orvo-Single-Instance" is not seen.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_x_orvo_single_instance (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_only_show_in:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings, or
 *   %NULL
 *
 * Reads "OnlyShowIn" from the "Desktop Entry" group, as
 * g_corvel_entry_strv_value().
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the
 *   desktop names, or %NULL if the key is missing
 */
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_only_show_in           (GCorvelEntry *entry,
                                                         gsize        *length);

/**
 * g_corvel_entry_get_not_show_in:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings, or
 *   %NULL
 *
 * Reads "NotShowIn" from the "Desktop Entry" group.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the
 *   desktop names, or %NULL if the key is missing
 */
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_not_show_in            (GCorvelEntry *entry,
                                                         gsize        *length);

/**
 * g_corvel_entry_get_mime_type:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings, or
 *   %NULL
 *
 * Reads "MimeType" from the "Desktop Entry" group.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the MIME
 *   types, or %NULL if the key is missing
 */
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_mime_type              (GCorvelEntry *entry,
                                                         gsize        *length);

/**
 * g_corvel_entry_get_categories:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings, or
 *   %NULL
 *
 * Reads "Categories" from the "Desktop Entry" group.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the
 *   categories, or %NULL if the key is missing
 */
TOLVANE_EXPORT
gchar       **g_corvel_entry_get_categories             (GCorvelEntry *entry,
                                                         gsize        *length);

/**
 * g_corvel_entry_get_no_display:
 * @entry: a #GCorvelEntry
 *
 * Reads "NoDisplay" from the "Desktop Entry" group, as
 * g_corvel_entry_bool_value().
 *
 * Returns: true only if the key is present and reads as true
 */
TOLVANE_EXPORT
bool          g_corvel_entry_get_no_display             (GCorvelEntry *entry);

/**
 * g_corvel_entry_get_hidden:
 * @entry: a #GCorvelEntry
 *
 * Reads "Hidden" from the "Desktop Entry" group.
 *
 * Returns: true only if the key is present and reads as true
 */
TOLVANE_EXPORT
bool          g_corvel_entry_get_hidden                 (GCorvelEntry *entry);

/**
 * g_corvel_entry_get_startup_notify:
 * @entry: a #GCorvelEntry
 *
 * Reads "StartupNotify" from the "Desktop Entry" group.
 *
 * Returns: true only if the key is present and reads as true
 */
TOLVANE_EXPORT
bool          g_corvel_entry_get_startup_notify         (GCorvelEntry *entry);

/**
 * g_corvel_entry_get_terminal:
 * @entry: a #GCorvelEntry
 *
 * Reads "Terminal" from the "Desktop Entry" group.
 *
 * Returns: true only if the key is present and reads as true
 */
TOLVANE_EXPORT
bool          g_corvel_entry_get_terminal               (GCorvelEntry *entry);

/**
 * g_corvel_entry_get_support_mime_parents:
 * @entry: a #GCorvelEntry
 *
 * Reads "SupportMimeParents" from the "Desktop Entry" group, with its own
 * default: the key is true when the group lacks it. Its %NULL-entry message
 * names this function.
 *
 * Returns: the value if it reads as a boolean; true if the group exists
 *   without the key; false if the group is missing or the value is not a
 *   boolean
 */
TOLVANE_EXPORT
bool          g_corvel_entry_get_support_mime_parents   (GCorvelEntry *entry);

/* Application section */

/**
 * g_corvel_entry_get_app_name:
 * @entry: a #GCorvelEntry
 *
 * Reads "ApplicationName" from the application section, as
 * g_corvel_entry_app_str_value().
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_app_name               (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_app_orgname:
 * @entry: a #GCorvelEntry
 *
 * Reads "OrganizationName" from the application section.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_app_orgname            (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_sandboxing:
 * @entry: a #GCorvelEntry
 *
 * Reads "Sandboxing", the confinement mode, from the application section.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_sandboxing             (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_exec_dbus:
 * @entry: a #GCorvelEntry
 *
 * Reads "ExecDBus", the D-Bus exec line, from the application section.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_exec_dbus              (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_data_directory:
 * @entry: a #GCorvelEntry
 *
 * Reads "DataDirectory" from the application section.
 *
 * Returns: (transfer full) (nullable): the value, or %NULL if it is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_get_data_directory         (GCorvelEntry *entry) G_GNUC_MALLOC;

/**
 * g_corvel_entry_get_app_permissions:
 * @entry: a #GCorvelEntry
 * @length: (out) (optional): return location for the number of strings, or
 *   %NULL
 *
 * Reads "Permissions" from the application section, as
 * g_corvel_entry_app_strv_value().
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the
 *   permissions, or %NULL if the key is missing
 */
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
 * Returns: (transfer full) (nullable): the value, or %NULL if the section
 *   or the key is missing
 */
TOLVANE_EXPORT
gchar        *g_corvel_entry_app_str_value              (GCorvelEntry *entry,
                                                         const gchar  *key) G_GNUC_MALLOC;

/**
 * g_corvel_entry_app_strv_value:
 * @entry: a #GCorvelEntry
 * @key: a key name
 * @length: (out) (optional): return location for the number of strings, or
 *   %NULL
 *
 * Reads @key from the application section as a list of strings, as
 * g_corvel_entry_strv_value() does from a named group.
 *
 * Returns: (transfer full) (nullable) (array zero-terminated=1): the list,
 *   or %NULL if the section or the key is missing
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
