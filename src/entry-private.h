/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Internal to the library: the entry record. */
#ifndef TOLVANE_ENTRY_PRIVATE_H
#define TOLVANE_ENTRY_PRIVATE_H

#include "tolvane-glib.h"

#include "precondition.h"

/* Atomics are GCC builtins rather than std::atomic: an unoptimised build
 * would export the std::atomic members it instantiates. */
struct _GCorvelEntry
{
  GKeyFile *key_file;
  gint32 ref_count; /* only through g_atomic_int_*, sequentially consistent */
  /* One of the library's constant application group names, or NULL while
   * none has been found. Threads may race to store the same pointer, so it
   * is read and written atomically; relaxed ordering is enough because it
   * points at static text. */
  const gchar *app_group;
};

#endif /* TOLVANE_ENTRY_PRIVATE_H */
