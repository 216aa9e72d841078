/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* The groups an application section may stand under, in order of
 * preference, and the probe that picks one. Internal: shared by the
 * library, the inspector and the benchmarks, never installed. */
#ifndef TOLVANE_APP_GROUPS_H
#define TOLVANE_APP_GROUPS_H

#include "tolvane-glib.h"

static const char *const tolvane_app_groups[] = { "X-Application", "X-Tarnhold",
                                                  "Tarnhold" };

#define TOLVANE_N_APP_GROUPS                                                   \
  (sizeof (tolvane_app_groups) / sizeof (tolvane_app_groups[0]))

/* The first of those groups that @entry has, or NULL. */
static inline const char *
tolvane_find_app_group (GCorvelEntry *entry)
{
  for (gsize i = 0; i < TOLVANE_N_APP_GROUPS; i++)
    if (g_corvel_entry_contains_group (entry, tolvane_app_groups[i]))
      return tolvane_app_groups[i];
  return NULL;
}

#endif /* TOLVANE_APP_GROUPS_H */
