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

#endif /* TOLVANE_LAUNCHER_PRIVATE_H */
