/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Internal to the launcher library: what more than one module needs, and
 * the precondition checks that both libraries take from common/. Nothing
 * here may reach into the core's private headers: the core is used
 * through tolvane-glib.h alone. */
#ifndef TOLVANE_LAUNCHER_PRIVATE_H
#define TOLVANE_LAUNCHER_PRIVATE_H

#include "tolvane-launcher.h"

#include "launcher-hooks.h"
#include "load-keys.h"
#include "precondition.h"

/* A failed system call as the caller sees it: GLib's file error for
 * @errsv, in GLib's words, without the path, which the caller has. */
static inline void
tolvane_set_errno_error (GError **error, int errsv)
{
  g_set_error_literal (error, G_FILE_ERROR, g_file_error_from_errno (errsv),
                       g_strerror (errsv));
}

/* Whether @entry's TryExec, if it has one, names a program that is there:
 * should-show's rule, which the MIME module's "installed" shares. */
bool launcher_try_exec_found (GCorvelEntry *entry);

/* The message of an entry past the size limit, the load's and the
 * validator's. */
#define TOLVANE_TOO_LARGE                                                      \
  "Larger than " G_STRINGIFY (                                                 \
      TOLVANE_ENTRY_MAX_SIZE) " bytes, the most a desktop entry may hold"

/* exec.cpp's checks of a line, for the validator: on an error, *@column
 * is the column in the value that the message names, 0 for none. */
gboolean tolvane_exec_line_check (const gchar *exec, gboolean strict,
                                  guint *column, GError **error);
gboolean tolvane_exec_group_check (GCorvelEntry *entry, const gchar *group,
                                   TolvaneExecFlags flags, guint *column,
                                   GError **error);

/* tolvane_walk(), whose IDs and paths are put in @keep, where they stay
 * once it returns, when @keep is not NULL: a caller that keeps every
 * entry copies none. (walk.cpp) */
void launcher_walk (TolvaneWalkKind kind, const gchar *const *dirs,
                    TolvaneWalkFunc func, gpointer user_data,
                    GStringChunk *keep);

/* load.cpp's read of a file, with the load's checks and limit: *@length
 * bytes, free with g_free(), or NULL with @error set. */
gchar *tolvane_read_entry_file (const gchar *path, gsize *length,
                                GError **error);

#endif /* TOLVANE_LAUNCHER_PRIVATE_H */
