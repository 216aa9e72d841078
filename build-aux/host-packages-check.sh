#!/usr/bin/env bash
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# host-packages-check.sh [PACKAGE-ARGUMENTS...]: runs ./run package with
# those arguments and takes dpkg -l every two seconds meanwhile. Fails when
# a sample lists a package of this project that was not installed before,
# or when the list after differs from the list before. Not a part of CI:
# a proof, run by hand, that the packaging leaves this machine as it was.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=$(sed -n 's/^Package: *//p' debian/control | paste -sd '|')
ours () { awk -v names="^($names)(:.*)?\$" '$2 ~ names { print $1, $2, $3 }' "$1"; }

dpkg -l >"$work/before"
start=$(date +%s)
./run package "$@" >"$work/package.log" 2>&1 &
package=$!
samples=0
while kill -0 "$package" 2>/dev/null; do
  samples=$((samples + 1))
  dpkg -l >"$work/sample-$samples"
  sleep 2
done
wait "$package"
package_status=$?
seconds=$(($(date +%s) - start))
dpkg -l >"$work/after"

status=0
ours "$work/before" >"$work/ours-before"
for sample in "$work"/sample-*; do
  if ours "$sample" | grep -vxF -f "$work/ours-before" >"$work/new"; then
    echo "FAIL: ${sample##*/} lists packages of the project that were not installed before:"
    cat "$work/new"
    status=1
  fi
done
if ! diff -u "$work/before" "$work/after"; then
  echo "FAIL: dpkg -l after ./run package $* differs from before"
  status=1
fi
tail -15 "$work/package.log"
echo "./run package $*: exit status $package_status in $seconds s;" \
  "$samples samples of dpkg -l, $(wc -l <"$work/before") lines before;" \
  "project packages before: $(wc -l <"$work/ours-before")"
[ $status -eq 0 ] && echo "dpkg -l: no package of the project appeared, the list after equals the list before"
[ $status -eq 0 ] && [ $package_status -eq 0 ]
