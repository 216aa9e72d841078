#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# Installs the build into a temporary folder, then builds and runs a C and a
# C++ program against it with nothing but pkg-config's flags.
# Usage: installed-consumer.sh BUILD-DIR C-SOURCE C++-SOURCE
set -eu
build=$1 c_source=$2 cpp_source=$3
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

PKG_CONFIG_PATH=$("${0%/*}/install-copy.sh" "$build" "$dest/root")
export PKG_CONFIG_PATH

cd "$dest"
cflags=$(pkg-config --cflags tolvane-glib)
libs=$(pkg-config --libs tolvane-glib)
libdir=$(pkg-config --variable=libdir tolvane-glib)
cc -std=c99 -Wall -Werror $cflags "$c_source" $libs -o c-program
c++ -std=c++17 -Wall -Werror $cflags "$cpp_source" $libs -o cpp-program
for program in c-program cpp-program; do
  if ! LD_LIBRARY_PATH="$libdir" "./$program"; then
    echo "FAIL: $program exited with $?"
    exit 1
  fi
  # It must have run against the installed copy.
  LD_LIBRARY_PATH="$libdir" ldd "./$program" | grep -q "$dest" ||
    { echo "FAIL: $program did not load the installed library"; exit 1; }
done
echo "installed consumer ok: C and C++ programs built with: $cflags $libs"
