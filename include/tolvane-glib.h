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
#define TOLVANE_EXPORT __attribute__((visibility("default")))
#else
#define TOLVANE_EXPORT
#endif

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

G_END_DECLS

G_DEFINE_AUTOPTR_CLEANUP_FUNC (GCorvelEntry, g_corvel_entry_unref)

#endif /* TOLVANE_GLIB_H */
