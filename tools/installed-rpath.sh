#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# Installs the build into a temporary folder and checks the installed
# tool's search path for libraries: the prefix's library folder when that
# is not a system folder, so that the tool runs against its own libraries
# without LD_LIBRARY_PATH, and none in a system folder (the packages).
# Usage: installed-rpath.sh BUILD-DIR LIBDIR READELF
set -eu
build=$1 libdir=$2 readelf=$3
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

meson install -C "$build" --no-rebuild --quiet --destdir "$dest" >/dev/null ||
  { echo "FAIL: meson install into $dest"; exit 1; }
tool=$dest$(dirname "$libdir")/bin/tolvane-inspect
[ -x "$tool" ] || tool=$(find "$dest" -path '*/bin/tolvane-inspect' | head -1)
[ -x "$tool" ] || { echo "FAIL: no tolvane-inspect installed"; exit 1; }
got=$("$readelf" -d "$tool" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\2/p')
case $libdir in
  /usr/lib | /usr/lib/* | /usr/lib64 | /usr/lib64/* | /usr/lib32 | /usr/lib32/* | \
  /lib | /lib/* | /lib64 | /lib64/* | /lib32 | /lib32/*) want= ;;
  *) want=$libdir ;;
esac
if [ "$got" != "$want" ]; then
  echo "FAIL: the installed tool searches \"$got\" for libraries, not \"$want\""
  exit 1
fi
echo "libdir $libdir: the installed tool searches \"$got\""
