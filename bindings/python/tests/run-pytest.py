# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# pytest for meson test, reporting as the C test programs do: a failure
# fails the test; otherwise a missing pytest, no test collected or any
# skipped case makes the whole test a SKIP (TOLVANE_TEST_SKIP), with pytest's
# reasons in the log, so that a case that did not run is never counted as
# a pass.
import sys

from skip import TOLVANE_TEST_SKIP

try:
    import pytest
except ImportError:
    print("pytest is not installed: install python3-pytest")
    sys.exit(TOLVANE_TEST_SKIP)


class Skips:
    def __init__(self) -> None:
        self.count = 0

    def pytest_runtest_logreport(self, report) -> None:
        if report.skipped and not hasattr(report, "wasxfail"):
            self.count += 1


skips = Skips()
status = pytest.main(["-q", "-rs", "-p", "no:cacheprovider", *sys.argv[1:]], plugins=[skips])
if status == pytest.ExitCode.NO_TESTS_COLLECTED:
    sys.exit(TOLVANE_TEST_SKIP)
if status == pytest.ExitCode.OK and skips.count:
    print(f"{skips.count} test(s) skipped, so the whole run reports SKIP")
    sys.exit(TOLVANE_TEST_SKIP)
sys.exit(int(status))
