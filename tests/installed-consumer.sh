#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# Installs the build into a temporary folder, then builds and runs the C
# and C++ consumers against it with nothing but pkg-config's flags, as the
# packages' autopkgtest does against the installed -dev package, and checks
# that they ran against that copy.
# Usage: installed-consumer.sh BUILD-DIR
set -eu
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

PKG_CONFIG_PATH=$("${0%/*}/install-copy.sh" "$build" "$dest/root")
LD_LIBRARY_PATH=$(PKG_CONFIG_PATH=$PKG_CONFIG_PATH pkg-config --variable=libdir tolvane-glib)
AUTOPKGTEST_TMP=$dest
export PKG_CONFIG_PATH LD_LIBRARY_PATH AUTOPKGTEST_TMP
"${0%/*}/../debian/tests/installed-consumer"
for program in c-consumer cpp-consumer c-launcher-consumer; do
  ldd "$dest/$program" | grep -q "$dest/root" ||
    { echo "FAIL: $program did not load the installed library"; exit 1; }
done
