/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Hooks of the launcher library that its own tests set, to force what no
 * file system does at will. Each is NULL in every other program, and
 * hidden in the shared library: a test reaches one by linking the
 * module's own object. */
#ifndef TOLVANE_LAUNCHER_HOOKS_H
#define TOLVANE_LAUNCHER_HOOKS_H

#include <glib.h>

G_BEGIN_DECLS

/* tolvane_entry_load() calls it, with the path, between the check of the
 * file the path names and the open for reading, so that the test can swap
 * the file there. When it returns TRUE the file is opened by its name, as
 * where /proc is missing. (load.cpp) */
extern gboolean (*tolvane_load_before_open) (const gchar *path);

G_END_DECLS

#endif /* TOLVANE_LAUNCHER_HOOKS_H */
