#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# Fails when groff has anything to say about a manual page: groff -z exits 0
# even after a warning, so its output is the verdict.
# Usage: check-man.sh GROFF PAGE
set -eu
out=$("$1" -ww -z -man "$2" 2>&1)
if [ -n "$out" ]; then
  printf '%s\n' "$out"
  exit 1
fi
echo "manual page ok: $2"
