# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# pytest for meson test, reporting in TAP so that meson shows every case,
# a skipped one as SKIP. TAP goes to the standard output that meson reads;
# pytest's own report goes to the standard error, which meson logs. A
# missing pytest, or no test collected, skips the whole test.
import os
import sys

tap = os.fdopen(os.dup(1), "w", buffering=1)
os.dup2(2, 1)

try:
    import pytest
except ImportError:
    print("1..0 # SKIP pytest is not installed: install python3-pytest", file=tap)
    sys.exit(0)


class Tap:
    """One TAP line for each test, once all its phases are run: the
    failure of any phase fails it, and a skip in any phase skips it."""

    def __init__(self):
        self.count = 0
        self.outcomes = {}

    def pytest_runtest_logreport(self, report):
        previous = self.outcomes.get(report.nodeid)
        if previous is None or previous[0] == "passed" or report.failed:
            reason = ""
            if report.skipped and isinstance(report.longrepr, tuple):
                reason = report.longrepr[2].removeprefix("Skipped: ")
            self.outcomes[report.nodeid] = (report.outcome, reason, hasattr(report, "wasxfail"))

    def pytest_runtest_logfinish(self, nodeid):
        outcome, reason, xfail = self.outcomes.pop(nodeid)
        self.count += 1
        line = {"passed": "ok", "failed": "not ok", "skipped": "ok"}[outcome]
        if xfail:
            line, reason = "not ok", f" # TODO {reason}"
        elif outcome == "skipped":
            reason = f" # SKIP {reason}"
        # '#' would start a directive in the name.
        print(f"{line} {self.count} {nodeid.replace('#', '_')}{reason}", file=tap)


plugin = Tap()
status = pytest.main(["-q", "-rs", "-p", "no:cacheprovider", *sys.argv[1:]], plugins=[plugin])
if status == pytest.ExitCode.NO_TESTS_COLLECTED:
    print("1..0 # SKIP no test collected", file=tap)
elif status in (pytest.ExitCode.OK, pytest.ExitCode.TESTS_FAILED):
    # A failed case is meson's FAIL through its "not ok" line.
    print(f"1..{plugin.count}", file=tap)
else:
    print(f"Bail out! pytest stopped with status {int(status)}", file=tap)
    sys.exit(int(status))
