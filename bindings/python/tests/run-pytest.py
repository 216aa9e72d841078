# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# pytest for meson test: a missing pytest, or no test collected, is a SKIP
# (exit status 77), not a failure.
import sys

try:
    import pytest
except ImportError:
    print("pytest is not installed: install python3-pytest")
    sys.exit(77)

status = pytest.main(["-q", "-rs", "-p", "no:cacheprovider", *sys.argv[1:]])
sys.exit(77 if status == pytest.ExitCode.NO_TESTS_COLLECTED else int(status))
