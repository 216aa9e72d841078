#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# Fails when groff has anything to say about a manual page: groff -z exits 0
# even after a warning, so its output is the verdict. Both for print and
# for a terminal, as man and lintian render it (fonts differ between them).
# groff itself rather than man, whose sandbox refuses the preloaded
# libraries of a faked clock.
# The tables go through tbl (-t), as man sends them.
# Usage: check-man.sh GROFF PAGE
set -eu
for device in ps utf8; do
  out=$("$1" -ww -z -k -t -man -T"$device" "$2" 2>&1)
  if [ -n "$out" ]; then
    printf '%s: %s\n' "$device" "$out"
    exit 1
  fi
done
echo "manual page ok: $2"
