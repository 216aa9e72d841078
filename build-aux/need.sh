#!/usr/bin/env bash
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# need.sh PKG...: installs the Debian packages named that are missing, or
# names them when not run as root. @build, @inspect, @bench, @arm64, @armhf,
# @i386 and @s390x stand for the sets below; a PKG:ARCH adds the architecture
# ARCH to dpkg first. A package whose triggers are still pending (dpkg runs
# them at the end of another install) is installed as far as a build cares.
set -euo pipefail
here=$(dirname "$0")

# A package waiting only for its triggers is installed all the same.
installed () {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null |
    grep -Eq 'ok (installed|triggers-pending|triggers-awaited)$'
}
# need.sh --installed PKG...: only tells, by the exit status, whether all are.
if [ "${1:-}" = --installed ]; then
  shift
  for pkg; do installed "$pkg" || exit 1; done
  exit 0
fi

pkgs=()
for arg; do
  case $arg in
    # The second line on: the API reference, tolvane-glib(3) and its check,
    # the CMake consumer test, the Python module, its type check and the
    # Vala binding, GLib's translations, which the tests of messages in
    # another language read, and the MIME database and GIO's association
    # cache that the MIME comparison with GIO builds.
    @build) pkgs+=(meson ninja-build g++ pkg-config binutils libglib2.0-dev googletest libgtest-dev
                   gtk-doc-tools python3-docutils groff-base man-db cmake
                   libjson-glib-dev abigail-tools python3-pytest python3-gi valac mypy
                   libglib2.0-data desktop-file-utils shared-mime-info) ;;
    # The inspector alone needs neither the test nor the ABI tools.
    @inspect) pkgs+=(meson ninja-build g++ pkg-config libglib2.0-dev libjson-glib-dev python3-docutils) ;;
    @bench) pkgs+=(libbenchmark-dev valgrind) ;;
    # The arm64 toolchain, libraries and emulator.
    @arm64) pkgs+=(g++-aarch64-linux-gnu qemu-user libglib2.0-dev:arm64 libgtest-dev:arm64
                   libjson-glib-dev:arm64 libstdc++6:arm64) ;;
    # The same for 32-bit Arm, and for i386, whose programs this machine
    # runs without an emulator.
    @armhf) pkgs+=(g++-arm-linux-gnueabihf qemu-user libglib2.0-dev:armhf libgtest-dev:armhf
                   libjson-glib-dev:armhf libstdc++6:armhf) ;;
    @i386) pkgs+=(gcc-i686-linux-gnu g++-i686-linux-gnu libglib2.0-dev:i386 libgtest-dev:i386
                  libjson-glib-dev:i386 libstdc++6:i386) ;;
    # s390x's libraries come from a root of their own (debian-root.sh), as
    # this machine's libc has no s390x build of the same version.
    @s390x) pkgs+=(g++-s390x-linux-gnu qemu-user) ;;
    *) pkgs+=("$arg") ;;
  esac
done

missing=()
for pkg in "${pkgs[@]}"; do
  installed "$pkg" || missing+=("$pkg")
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
