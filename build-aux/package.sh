#!/usr/bin/env bash
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# package.sh [aarch64]: builds the Debian packages into dist/ and checks
# them with lintian; the native build then runs autopkgtest against them,
# the aarch64 one cross-builds the arm64 packages and runs a consumer of
# them under qemu-aarch64.
set -euo pipefail
cd "$(dirname "$0")/.."

# need_build_deps HOST-ARCH [PROFILES]: installs what debian/control asks
# for that build (PROFILES: comma-separated).
need_build_deps () {
  local opts=(-a "$1")
  [ -n "${2:-}" ] && opts+=(-P "$2")
  dpkg-checkbuilddeps "${opts[@]}" 2>/dev/null && return 0
  if [ "$(id -u)" -ne 0 ]; then
    dpkg-checkbuilddeps "${opts[@]}" || true
    echo "Install them with: sudo apt-get build-dep ${opts[*]} ./" >&2
    exit 1
  fi
  echo "Installing the build dependencies (${opts[*]})" >&2
  build-aux/apt-get.sh update -qq
  build-aux/apt-get.sh build-dep -qq "${opts[@]}" ./ >/dev/null
}

# package_build ARCH DPKG-BUILDPACKAGE-OPTIONS...: builds a clean copy of
# the tree in build-package-ARCH/, so that nothing lands beside the work
# tree, checks the result with lintian, and replaces that architecture's
# files in dist/ with it. The other architecture's packages stay.
package_build () {
  local arch=$1; shift
  local dir=build-package-$arch
  rm -rf "$dir" && mkdir -p "$dir/libtolvane-glib-$pkg_version" dist
  build-aux/copy-tree.sh "$dir/libtolvane-glib-$pkg_version"
  echo "== dpkg-buildpackage $* (log: $dir/build.log)"
  # The copy is an unpacked source package, not a part of this checkout.
  if ! (cd "$dir/libtolvane-glib-$pkg_version" && GIT_CEILING_DIRECTORIES=$PWD/.. \
        dpkg-buildpackage -us -uc "$@") >"$dir/build.log" 2>&1; then
    tail -40 "$dir/build.log" >&2
    return 1
  fi
  awk '/^(Ok|Fail|Skipped): / { out = out sep $1 " " $2; sep = ", " }
       END { if (out) print "meson test in the build: " out }' "$dir/build.log"
  rm -f dist/*_"$arch".*
  find "$dir" -maxdepth 1 -type f ! -name build.log -exec mv -t dist/ {} +
  # Standards-Version stays at 4.6.2, the newest that Debian 12's lintian
  # knows, so a newer lintian's note that it is out of date is expected.
  local suppress=out-of-date-standards-version
  local lintian_opts=(--pedantic -I -E --fail-on error,warning,info,pedantic
                      --suppress-tags "$suppress")
  echo "== lintian ${lintian_opts[*]} dist/libtolvane-glib_${pkg_version}_$arch.changes"
  lintian "${lintian_opts[@]}" "dist/libtolvane-glib_${pkg_version}_$arch.changes"
  echo "lintian: no tags"
}

# The packaged library's facts, read with READELF from the runtime package
# in dist/ for ARCH: its ELF machine MACHINE, the soname, and the symbols
# file that dpkg-gensymbols wrote from its exports (strictly, -c4), which
# must be ours and name exactly the functions of tests/exports.txt.
check_library_package () {
  local arch=$1 readelf=$2 machine=$3 deb tmp lib status=0
  deb=dist/libtolvane-glib1_${pkg_version}_$arch.deb
  tmp=$(mktemp -d)
  dpkg-deb -x "$deb" "$tmp"
  lib=$(echo "$tmp"/usr/lib/*/libtolvane-glib.so.1)
  "$readelf" -h "$lib" | grep -q "Machine:.*$machine\$" ||
    { echo "FAIL: $arch library is not for $machine" >&2; status=1; }
  "$readelf" -d "$lib" | grep -q '(SONAME).*\[libtolvane-glib\.so\.1\]' ||
    { echo "FAIL: $arch library's soname is not libtolvane-glib.so.1" >&2; status=1; }
  dpkg-deb --info "$deb" symbols >"$tmp/symbols"
  diff -u debian/libtolvane-glib1.symbols "$tmp/symbols" ||
    { echo "FAIL: $arch symbols file differs from debian/libtolvane-glib1.symbols" >&2; status=1; }
  sed -n 's/^ \([^@]*\)@Base .*/\1/p' "$tmp/symbols" | sort | diff -u <(sort tests/exports.txt) - ||
    { echo "FAIL: $arch exports differ from tests/exports.txt" >&2; status=1; }
  [ $status -eq 0 ] && echo "package $arch: $machine, soname libtolvane-glib.so.1," \
    "$(wc -l <tests/exports.txt) exports, symbols file as in debian/"
  rm -rf "$tmp"
  return $status
}

list_packages () { # ARCH...
  local arch
  for arch in "$@"; do
    for deb in dist/*_"$arch".deb; do
      [ -e "$deb" ] || continue
      echo "== $deb"
      dpkg-deb -c "$deb" | awk '{print "   " $6 ($7 ? " " $7 " " $8 : "")}'
    done
  done
}

# Debian's test runner on this machine (null runner) against the packages
# just built; they are removed afterwards unless they were installed before.
# Another clone's run would install and remove the same packages, so runs
# take turns here.
package_autopkgtest () {
  local native debs=() names=() installed=() status=0
  native=$(dpkg --print-architecture)
  for deb in dist/*_"$pkg_version"_"$native".deb dist/*_"$pkg_version"_all.deb; do
    [ -e "$deb" ] || continue
    case $deb in *-dbgsym_*) continue ;; esac
    debs+=("$deb")
    names+=("$(dpkg-deb -f "$deb" Package)")
  done
  mkdir -p /run/lock
  local lock
  exec {lock}>/run/lock/tolvane-glib-autopkgtest.lock
  flock "$lock"
  for name in "${names[@]}"; do
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'ok installed' && installed+=("$name")
  done
  # Another apt or dpkg run on the machine makes the testbed set-up fail
  # (exit status 16 or 20, no test run); that is worth a later try.
  # Its apt-get installs wait for the dpkg lock as ours do.
  local try out=build-package-$native/autopkgtest
  local apt_conf=$PWD/build-package-$native/apt.conf
  echo 'DPkg::Lock::Timeout "600";' >"$apt_conf"
  for try in 1 2 3; do
    status=0
    rm -rf "$out" "$out.log"
    APT_CONFIG=$apt_conf autopkgtest --output-dir "$out" "${debs[@]}" \
      "dist/libtolvane-glib_$pkg_version.dsc" -- null >"$out.log" 2>&1 || status=$?
    [ $status -eq 16 ] || [ $status -eq 20 ] || break
    [ $try -lt 3 ] && { echo "autopkgtest: testbed set-up failed, trying again" >&2; sleep 30; }
  done
  local remove=()
  for name in "${names[@]}"; do
    [[ " ${installed[*]} " == *" $name "* ]] && continue
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'ok installed' && remove+=("$name")
  done
  if [ ${#remove[@]} -gt 0 ]; then
    build-aux/apt-get.sh purge -qq "${remove[@]}" >/dev/null
  fi
  exec {lock}>&-
  sed 's/^/autopkgtest: /' "$out/summary" 2>/dev/null || true
  if [ $status -ne 0 ]; then
    tail -30 "$out.log" >&2
    echo "autopkgtest: FAILED (exit status $status, log: $out.log)" >&2
  fi
  echo "autopkgtest: removed ${remove[*]:-nothing}"
  return $status
}

# The installed-consumer programs built against the arm64 runtime and -dev
# packages unpacked into a sysroot, with the cross compilers, run under
# qemu-aarch64: the arm64 library in that sysroot is the only one there is.
package_sysroot_consumer () {
  local sysroot pc status=0
  sysroot=$(mktemp -d)
  for pkg in libtolvane-glib1 libtolvane-glib-dev; do
    dpkg-deb -x "dist/${pkg}_${pkg_version}_arm64.deb" "$sysroot"
  done
  pc=$sysroot/usr/lib/aarch64-linux-gnu/pkgconfig/tolvane-glib.pc
  sed -i "s|^prefix=|prefix=$sysroot|" "$pc"
  PKG_CONFIG_PATH=${pc%/*} \
  PKG_CONFIG_LIBDIR=/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig \
  CC=aarch64-linux-gnu-gcc CXX=aarch64-linux-gnu-g++ EXE_WRAPPER=qemu-aarch64 \
  LD_LIBRARY_PATH=$sysroot/usr/lib/aarch64-linux-gnu \
    debian/tests/installed-consumer || status=$?
  rm -rf "$sysroot"
  return $status
}

build-aux/need.sh build-essential debhelper dpkg-dev lintian git
pkg_version=$(dpkg-parsechangelog -S Version)
case "${1:-}" in
  "")
    build-aux/need.sh autopkgtest
    native=$(dpkg --print-architecture)
    need_build_deps "$native"
    rm -f dist/*_all.* dist/*.dsc dist/*.tar.*
    package_build "$native"
    check_library_package "$native" readelf X86-64
    package_autopkgtest
    list_packages "$native" all ;;
  aarch64)
    build-aux/need.sh @arm64 crossbuild-essential-arm64
    export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} nocheck"
    need_build_deps arm64 cross,nocheck
    package_build arm64 --host-arch=arm64 --build=any --build-profiles=cross,nocheck
    check_library_package arm64 aarch64-linux-gnu-readelf AArch64
    package_sysroot_consumer
    list_packages arm64 ;;
  *) echo "unknown package target '$1'" >&2; exit 2 ;;
esac
