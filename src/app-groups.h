/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* The groups an application section may stand under, in order of
 * preference. Internal: shared by the library, the inspector and the
 * benchmarks, never installed. */
#ifndef TOLVANE_APP_GROUPS_H
#define TOLVANE_APP_GROUPS_H

static const char *const tolvane_app_groups[] = { "X-Application", "X-Tarnhold",
                                                  "Tarnhold" };

#define TOLVANE_N_APP_GROUPS                                                   \
  (sizeof (tolvane_app_groups) / sizeof (tolvane_app_groups[0]))

#endif /* TOLVANE_APP_GROUPS_H */
