#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# Installs the build into a temporary folder and builds a C++ program
# against it with CMake's pkg_check_modules, then runs it.
# Usage: cmake-consumer.sh BUILD-DIR CMAKE-PROJECT-DIR C++-SOURCE
set -eu
. "$(dirname "$0")/../skip.sh"
build=$1 project=$2 source=$3
command -v cmake >/dev/null || { echo "cmake is not installed"; exit "$TOLVANE_TEST_SKIP"; }
# meson test points the loader at the build tree; the program must find the
# installed copy on its own.
unset LD_LIBRARY_PATH
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

pcdir=$("${0%/*}/../install-copy.sh" "$build" "$dest/root")

if ! PKG_CONFIG_PATH="$pcdir" cmake -G Ninja -S "$project" -B "$dest/cmake" \
    -DCONSUMER_SOURCE="$source" >"$dest/cmake.log" 2>&1 ||
   ! cmake --build "$dest/cmake" >>"$dest/cmake.log" 2>&1; then
  cat "$dest/cmake.log"
  echo "FAIL: the CMake consumer does not build"
  exit 1
fi
# CMake gives the program a run path to the library it linked.
program="$dest/cmake/cmake-consumer"
ldd "$program" | grep -q "$dest/root" ||
  { echo "FAIL: the program does not load the installed library"; exit 1; }
"$program" || { echo "FAIL: the program exited with $?"; exit 1; }
echo "CMake consumer ok: built with pkg_check_modules against the copy in $dest/root"
