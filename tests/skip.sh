# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# Sourced by the scripts of tests/ and build-aux/: the exit status of a test
# that could not run here, which Meson shows as SKIP (tests/skip.h has the
# same number for the programs).
# shellcheck disable=SC2034
TOLVANE_TEST_SKIP=77
