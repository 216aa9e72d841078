/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Where desktop entries are found: the applications folders a launcher
 * reads, and the walk that gathers the *.desktop files below a folder.
 * Internal: one copy for the inspector, the tests and the benchmarks; the
 * library does not use it. */
#ifndef TOLVANE_DESKTOP_FILES_H
#define TOLVANE_DESKTOP_FILES_H

#include <glib.h>

G_BEGIN_DECLS

/* $XDG_DATA_HOME/applications, then each $XDG_DATA_DIRS/applications, with
 * the XDG defaults for unset variables; the first one wins. An array of
 * strings, freed with it. */
GPtrArray *tolvane_application_dirs (void);

/* Every *.desktop file below @dir at any depth, sorted by strcmp(): an
 * array of paths that start with @dir, freed with it. Links to folders are
 * not followed, so a loop of links cannot trap the walk. Each folder that
 * cannot be opened, @dir included, adds its GError to @errors (freed with
 * g_error_free) when @errors is not NULL, and the walk goes on. */
GPtrArray *tolvane_desktop_files (const char *dir, GPtrArray *errors);

G_END_DECLS

#endif /* TOLVANE_DESKTOP_FILES_H */
