#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# The README's example: a usage line and status 2 without an argument, the
# exec line of a file with one.
# Usage: readme-example.sh PROGRAM DESKTOP-FILE
set -u
program=$1 file=$2
out=$("$program" 2>&1)
status=$?
case $out in
  "Usage: "*) ;;
  *) printf 'FAIL: no usage line, got:\n%s\n' "$out"; exit 1 ;;
esac
[ $status -eq 2 ] || { echo "FAIL: exit status $status without an argument"; exit 1; }
out=$("$program" "$file") || { echo "FAIL: exit status $? on $file"; exit 1; }
[ -n "$out" ] || { echo "FAIL: nothing printed for $file"; exit 1; }
echo "README example ok: $out"
