/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* The launcher library's load of a few keys, for the MIME rules, which ask
 * an entry nothing else; hidden in the shared library, and reached by its
 * test through load.cpp's own object. */
#ifndef TOLVANE_LOAD_KEYS_H
#define TOLVANE_LOAD_KEYS_H

#include "tolvane-launcher.h"

G_BEGIN_DECLS

/* The key the MIME rules read for whether an application is offered
 * through a parent type; GLib names no constant for it. */
#define TOLVANE_KEY_SUPPORT_MIME_PARENTS "SupportMimeParents"

/* The keys the MIME rules ask of an entry: whether it is an installed
 * application, and what it opens. */
static const gchar *const tolvane_mime_keys[] = {
  G_KEY_FILE_DESKTOP_KEY_TYPE,      G_KEY_FILE_DESKTOP_KEY_HIDDEN,
  G_KEY_FILE_DESKTOP_KEY_TRY_EXEC,  G_KEY_FILE_DESKTOP_KEY_MIME_TYPE,
  TOLVANE_KEY_SUPPORT_MIME_PARENTS, NULL
};

/* tolvane_entry_load() of @path, without an error, for a reader that asks
 * nothing but the untranslated @keys (NULL-terminated) of its groups: the
 * lines of every other key are left out before GKeyFile parses, so it
 * loads exactly when the whole file would, and answers those keys as it
 * would. (load.cpp) */
GCorvelEntry *tolvane_entry_load_keys (const gchar *path,
                                       const gchar *const *keys);

/* The same of @text, @length bytes read as the load reads a file, which
 * it overwrites. (load.cpp) */
GCorvelEntry *tolvane_entry_parse_keys (gchar *text, gsize length,
                                        const gchar *const *keys);

G_END_DECLS

#endif /* TOLVANE_LOAD_KEYS_H */
