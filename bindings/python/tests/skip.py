# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""The exit status of a test that could not run here, which Meson shows as
SKIP: the number of TOLVANE_TEST_SKIP in tests/skip.h and tests/skip.sh,
for the Python tests' scripts and for a child that could not drop root."""

TOLVANE_TEST_SKIP = 77
