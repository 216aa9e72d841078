# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# mypy --strict for meson test: a missing mypy is a SKIP.
import importlib.util
import subprocess
import sys

from skip import TOLVANE_TEST_SKIP

if importlib.util.find_spec("mypy") is None:
    print("mypy is not installed: install mypy")
    sys.exit(TOLVANE_TEST_SKIP)
sys.exit(subprocess.call([sys.executable, "-m", "mypy", "--strict", *sys.argv[1:]]))
