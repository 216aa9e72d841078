#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# Installs a build into DEST-DIR and points its tolvane-glib.pc and
# tolvane-launcher.pc at that copy, so that pkg-config's flags find the
# copy and not the final prefix. Prints the folder that holds the .pc
# files, for PKG_CONFIG_PATH.
# Usage: install-copy.sh BUILD-DIR DEST-DIR
set -eu
build=$1 dest=$2

meson install -C "$build" --no-rebuild --quiet --destdir "$dest" >/dev/null
for name in tolvane-glib tolvane-launcher; do
  pc=$(find "$dest" -name "$name.pc")
  [ -n "$pc" ] || { echo "FAIL: no $name.pc installed" >&2; exit 1; }
  prefix=$(sed -n 's/^prefix=//p' "$pc")
  sed -i "s|^prefix=.*|prefix=$dest$prefix|" "$pc"
done
echo "${pc%/*}"
