/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Internal to the launcher library: the precondition checks and what more
 * than one module needs. Nothing here may reach into the core's private
 * headers: the core is used through tolvane-glib.h alone. */
#ifndef TOLVANE_LAUNCHER_PRIVATE_H
#define TOLVANE_LAUNCHER_PRIVATE_H

#include "tolvane-launcher.h"

/* g_return_val_if_fail() names the function through G_STRFUNC, which in C++
 * is the whole signature; callers expect the plain exported name, as the
 * core gives it. */
#define tolvane_return_val_if_fail(expr, val)                                  \
  G_STMT_START                                                                 \
  {                                                                            \
    if (G_LIKELY (expr))                                                       \
      {                                                                        \
      }                                                                        \
    else                                                                       \
      {                                                                        \
        g_return_if_fail_warning (NULL, __func__, #expr);                      \
        return (val);                                                          \
      }                                                                        \
  }                                                                            \
  G_STMT_END

#define tolvane_return_if_fail(expr)                                           \
  G_STMT_START                                                                 \
  {                                                                            \
    if (G_LIKELY (expr))                                                       \
      {                                                                        \
      }                                                                        \
    else                                                                       \
      {                                                                        \
        g_return_if_fail_warning (NULL, __func__, #expr);                      \
        return;                                                                \
      }                                                                        \
  }                                                                            \
  G_STMT_END

/* A failed system call as the caller sees it: GLib's file error for
 * @errsv, in GLib's words, without the path, which the caller has. */
static inline void
tolvane_set_errno_error (GError **error, int errsv)
{
  g_set_error_literal (error, G_FILE_ERROR, g_file_error_from_errno (errsv),
                       g_strerror (errsv));
}

/* NULL but in the launcher's own test, which links load.cpp's object to
 * set it: tolvane_entry_load() calls it, with the path, between the check
 * of the file the path names and the open for reading, so that the test
 * can swap the file there. When it returns TRUE the file is opened by its
 * name, as where /proc is missing. */
extern gboolean (*tolvane_load_before_open) (const gchar *path);

#endif /* TOLVANE_LAUNCHER_PRIVATE_H */
