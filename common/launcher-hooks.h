/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* Hooks of the launcher library that its own tests set or call, to force
 * what no file system or kernel does at will. Each hook is NULL in every
 * other program, and each is hidden in the shared library: a test reaches
 * one by linking the module's own object. */
#ifndef TOLVANE_LAUNCHER_HOOKS_H
#define TOLVANE_LAUNCHER_HOOKS_H

#include "tolvane-launcher.h"

G_BEGIN_DECLS

/* tolvane_entry_load() calls it, with the path, between the check of the
 * file the path names and the open for reading, so that the test can swap
 * the file there. When it returns TRUE the file is opened by its name, as
 * where /proc is missing. (load.cpp) */
extern gboolean (*tolvane_load_before_open) (const gchar *path);

/* What a monitor has done since it was made, for its tests and the
 * figures of a burst: events read, overflows, base folders walked again,
 * and reports. (monitor.cpp) */
typedef struct
{
  guint64 events, overflows, rescans, reports;
} MonitorCounts;
MonitorCounts monitor_counts (TolvaneMonitor *monitor);

/* Makes the monitor's next read of the queue find it overflowed, as the
 * kernel's own limit would: the events of that read are lost and one
 * overflow stands for them. The queue's size is not the test's to change. */
void monitor_overflow_next_read (TolvaneMonitor *monitor);

/* tolvane_monitor_new() where the kernel gives at most @watch_limit
 * watches (0: as many as it gives), which no test can set for the user. */
TolvaneMonitor *monitor_new_limited (TolvaneWalkKind kind,
                                     const gchar *const *dirs,
                                     guint watch_limit, GError **error);

G_END_DECLS

#endif /* TOLVANE_LAUNCHER_HOOKS_H */
