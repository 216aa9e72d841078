#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# The built library's ABI against its recorded baseline (abi/README.md says
# how to renew it). Skips (tests/skip.sh) without abidiff or without a
# baseline for this architecture.
# Usage: abidiff-check.sh BASELINE HEADERS-DIR LIBRARY
set -u
. "$(dirname "$0")/skip.sh"
baseline=$1
headers=$2
lib=$3
if ! command -v abidiff >/dev/null; then
  echo "abidiff is not installed (Debian package abigail-tools)"
  exit "$TOLVANE_TEST_SKIP"
fi
if [ ! -f "$baseline" ]; then
  echo "no ABI baseline $baseline for this architecture"
  exit "$TOLVANE_TEST_SKIP"
fi
exec abidiff --headers-dir2 "$headers" "$baseline" "$lib"
