#!/usr/bin/env bash
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# need.sh PKG...: installs the Debian packages named that are missing, or
# names them when not run as root. @build, @inspect, @bench and @arm64 stand
# for the sets below; a PKG:arm64 adds the arm64 architecture to dpkg first.
set -euo pipefail
here=$(dirname "$0")

pkgs=()
for arg; do
  case $arg in
    # The second line: the API reference, tolvane-glib(3) and its check,
    # the CMake consumer test, the Python module and the Vala binding.
    @build) pkgs+=(meson ninja-build g++ pkg-config binutils libglib2.0-dev googletest libgtest-dev
                   gtk-doc-tools python3-docutils groff-base man-db cmake
                   libjson-glib-dev abigail-tools python3-pytest python3-gi valac) ;;
    # The inspector alone needs neither the test nor the ABI tools.
    @inspect) pkgs+=(meson ninja-build g++ pkg-config libglib2.0-dev libjson-glib-dev python3-docutils) ;;
    @bench) pkgs+=(libbenchmark-dev valgrind) ;;
    # The arm64 toolchain, libraries and emulator.
    @arm64) pkgs+=(g++-aarch64-linux-gnu qemu-user libglib2.0-dev:arm64 libgtest-dev:arm64
                   libjson-glib-dev:arm64 libstdc++6:arm64) ;;
    *) pkgs+=("$arg") ;;
  esac
done

missing=()
for pkg in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

archs=()
for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*://p' | sort -u); do
  dpkg --print-foreign-architectures | grep -qx "$arch" || archs+=("$arch")
done
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages; install them with:" >&2
  for arch in "${archs[@]}"; do echo "  sudo dpkg --add-architecture $arch" >&2; done
  echo "  sudo apt-get update && sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
for arch in "${archs[@]}"; do dpkg --add-architecture "$arch"; done
echo "Installing ${missing[*]}" >&2
"$here/apt-get.sh" update -qq
"$here/apt-get.sh" install -qq "${missing[@]}" >/dev/null
