/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* The precondition checks of both libraries. g_return_val_if_fail() names
 * the function through G_STRFUNC, which in C++ is the whole signature;
 * callers expect the plain exported name. */
#ifndef TOLVANE_PRECONDITION_H
#define TOLVANE_PRECONDITION_H

#include <glib.h>

/* Checks an argument on entry to a function: when the condition is false, it logs a critical
   message through GLib, with no log domain, and returns from the calling function itself. The
   condition is evaluated once, and the value only on failure. Unlike GLib's own macros, these stay
   in force under G_DISABLE_CHECKS. With (entry != NULL, NULL), a NULL entry logs the text "entry
   != NULL" and the caller gets NULL. */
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

/* The form for functions that return void. The return leaves from the middle of the caller, so
   whatever it acquired by hand before the check is not released; check before acquiring. The
   do/while wrapper makes the macro one statement, so it can stand unbraced before an else. */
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

#endif /* TOLVANE_PRECONDITION_H */
