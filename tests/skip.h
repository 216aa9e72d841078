/* SPDX-FileCopyrightText: The libtolvane-glib authors
 * SPDX-License-Identifier: LGPL-2.1-or-later
 */

/* The one exit status of a test that could not run here, which Meson shows
 * as SKIP rather than as a failure. A child that had to drop root and could
 * not gives it too, so that its caller skips without telling the two apart.
 * The scripts of tests/ read the same number from skip.sh. C as well as
 * C++: the load probe includes it. */
#pragma once

#define TOLVANE_TEST_SKIP 77
