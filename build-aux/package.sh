#!/usr/bin/env bash
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# package.sh [--verbose] [aarch64|armhf|i386|reproducible]: builds the
# Debian packages into dist/ and checks them with lintian; the native build
# then runs autopkgtest against them in a testbed apart from this machine
# (build-aux/testbed.sh), whose own packages it leaves as they were;
# aarch64, armhf and i386 cross-build the arm64, armhf and i386 packages
# and run a consumer of them (under qemu-aarch64 and qemu-arm; i386
# programs run here as they are).
# reproducible builds the native packages twice, at two paths and clock
# times, and compares them. --verbose lists the files of each package.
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

# build_copy DIR COMMAND...: copies the tree into DIR as an unpacked
# source package and runs COMMAND (a dpkg-buildpackage) there, its output
# in DIR/build.log; the packages land in DIR.
# dpkg keeps the build folder's path out of the binaries only when that
# path is made of the characters below (Dpkg::Vendor::Debian); from a
# checkout whose path holds another one, a space say, the copy is built
# at the same depth in a temporary folder and the packages are moved back.
build_copy () {
  local dir=$1; shift
  local at=$dir tmp= mapped='^[-+:.0-9a-zA-Z~/_]*$' status=0
  rm -rf "$dir" && mkdir -p "$dir"
  if ! [[ $PWD/$dir =~ $mapped ]]; then
    tmp=$(mktemp -d)
    # The suite's tests that drop root must still reach their files.
    chmod 755 "$tmp"
    at=$tmp/$dir
  fi
  mkdir -p "$at/libtolvane-glib-$pkg_version"
  build-aux/copy-tree.sh "$at/libtolvane-glib-$pkg_version"
  echo "== $* (log: $dir/build.log)"
  # The copy is an unpacked source package, not a part of this checkout.
  (cd "$at/libtolvane-glib-$pkg_version" && GIT_CEILING_DIRECTORIES=$PWD/.. \
    "$@") >"$dir/build.log" 2>&1 || status=$?
  if [ -n "$tmp" ]; then
    find "$at" -maxdepth 1 -type f -exec mv -t "$dir" {} +
    rm -rf "$tmp"
  fi
  if [ $status -ne 0 ]; then
    tail -40 "$dir/build.log" >&2
    return 1
  fi
  awk '/^(Ok|Fail|Skipped): / { out = out sep $1 " " $2; sep = ", " }
       END { if (out) print "meson test in the build: " out }' "$dir/build.log"
}

# package_build ARCH DPKG-BUILDPACKAGE-OPTIONS...: builds a clean copy of
# the tree in build-package-ARCH/, so that nothing lands beside the work
# tree, checks the result with lintian, and replaces that architecture's
# files in dist/ with it. The other architecture's packages stay.
package_build () {
  local arch=$1; shift
  local dir=build-package-$arch
  mkdir -p dist
  build_copy "$dir" dpkg-buildpackage -us -uc "$@"
  rm -f dist/*_"$arch".*
  find "$dir" -maxdepth 1 -type f ! -name build.log -exec mv -t dist/ {} +
  package_lintian "dist/libtolvane-glib_${pkg_version}_$arch.changes"
}

# lintian, by the release it runs on: errors and warnings fail everywhere;
# info and pedantic tags fail on Debian 12, the release debian/ is written
# for (its Standards-Version, debhelper compat level and fields), and are
# only shown on the others. What an older or newer lintian says about that
# choice is suppressed there, each tag with its reason. lintian refuses to
# suppress a tag it does not know, so each release names its own.
package_lintian () {
  local fail=error,warning suppress=()
  case $(cat /etc/debian_version) in
    11.*)
      # Debian 11's lintian knows Standards-Version 4.5.1 at most.
      suppress+=(newer-standards-version)
      # The examples override points in Debian 12's syntax ([examples/]),
      # which Debian 11's lintian reads as text that does not match; the
      # tag it then shows is the one debian/source/lintian-overrides
      # explains.
      suppress+=(mismatched-override package-does-not-install-examples)
      # It looks for long lines in JavaScript and HTML only, so the
      # override for the fuzz seed's long line has nothing to match.
      suppress+=(unused-override)
      # The gtk-doc reference lives where gtk-doc readers look for it, in
      # /usr/share/gtk-doc, which later lintian accepts.
      suppress+=(package-contains-documentation-outside-usr-share-doc) ;;
    12.*)
      fail=error,warning,info,pedantic ;;
    13.*)
      # Standards-Version 4.6.2 is the newest that Debian 12's lintian
      # knows.
      suppress+=(out-of-date-standards-version) ;;
    *)
      # Unstable (testing names no number either): as on Debian 13, and
      # debhelper compat 13 is the highest that Debian 12's debhelper
      # (13.11) has as stable.
      suppress+=(out-of-date-standards-version package-uses-old-debhelper-compat-version)
      # Debian 12's lintian asks for both fields (a warning without
      # Priority, a pedantic tag without Rules-Requires-Root), which newer
      # dpkg takes as the default.
      suppress+=(redundant-priority-optional-field redundant-rules-requires-root-no-field) ;;
  esac
  # Under DEB_BUILD_OPTIONS=nodoc the -doc package is built empty, as
  # Debian policy asks, and debhelper installs no manual page.
  case " ${DEB_BUILD_OPTIONS:-} " in
    *" nodoc "*) suppress+=(empty-binary-package no-manual-page) ;;
  esac
  local lintian_opts=(--pedantic -I -E --fail-on "$fail")
  [ ${#suppress[@]} -gt 0 ] && lintian_opts+=(--suppress-tags "$(IFS=,; echo "${suppress[*]}")")
  echo "== lintian ${lintian_opts[*]} $1"
  lintian "${lintian_opts[@]}" "$1"
  echo "lintian on Debian $(cat /etc/debian_version): no $fail tag," \
    "suppressed: ${suppress[*]:-none}"
}

# The packaged libraries' facts, read with READELF from the runtime
# packages in dist/ for ARCH: their ELF machine MACHINE, the soname, and the
# symbols file that dpkg-gensymbols wrote from the exports (strictly, -c4),
# which must be ours and name exactly the functions of the exports list:
# libtolvane-glib1's tests/exports.txt, libtolvane-launcher0's
# tests/launcher-exports.txt.
check_library_package () {
  local arch=$1 readelf=$2 machine=$3 package soname exports deb tmp lib status=0
  while read -r package soname exports; do
    deb=dist/${package}_${pkg_version}_$arch.deb
    tmp=$(mktemp -d)
    dpkg-deb -x "$deb" "$tmp"
    lib=$(echo "$tmp"/usr/lib/*/"$soname")
    "$readelf" -h "$lib" | grep -q "Machine:.*$machine\$" ||
      { echo "FAIL: $arch $package library is not for $machine" >&2; status=1; }
    "$readelf" -d "$lib" | grep -q "(SONAME).*\[${soname//./\\.}\]" ||
      { echo "FAIL: $arch $package library's soname is not $soname" >&2; status=1; }
    dpkg-deb --info "$deb" symbols >"$tmp/symbols"
    diff -u "debian/$package.symbols" "$tmp/symbols" ||
      { echo "FAIL: $arch symbols file differs from debian/$package.symbols" >&2; status=1; }
    sed -n 's/^ \([^@]*\)@Base .*/\1/p' "$tmp/symbols" | sort | diff -u <(sort "$exports") - ||
      { echo "FAIL: $arch $package exports differ from $exports" >&2; status=1; }
    [ $status -eq 0 ] && echo "package $arch: $package, $machine, soname $soname," \
      "$(wc -l <"$exports") exports, symbols file as in debian/"
    rm -rf "$tmp"
  done <<'LIBRARIES'
libtolvane-glib1 libtolvane-glib.so.1 tests/exports.txt
libtolvane-launcher0 libtolvane-launcher.so.0 tests/launcher-exports.txt
LIBRARIES
  return $status
}

# Two builds of the packages, in folders of different names and depths and
# the second with the clock 397 days ahead (faketime, the tool reprotest
# varies time with), must give the same .debs byte for byte. File times
# stay real (NO_FAKE_STAT): shifted, they keep ninja regenerating a nested
# build for ever. Both builds run the test suite, so that it is proven
# under the faked clock too.
package_reproducible () {
  local dir=build-package-reproducible first second deb name differ=()
  first=$dir/a second=$dir/second-build/at/another/depth
  rm -rf "$dir"
  build_copy "$first" dpkg-buildpackage -us -uc -b
  build_copy "$second" env NO_FAKE_STAT=1 faketime '+397 days' dpkg-buildpackage -us -uc -b
  for deb in "$first"/*.deb; do
    name=${deb##*/}
    cmp -s "$deb" "$second/$name" || differ+=("$name")
  done
  if [ ${#differ[@]} -gt 0 ]; then
    echo "FAIL: not reproducible: ${differ[*]}" >&2
    if command -v diffoscope >/dev/null; then
      for name in "${differ[@]}"; do diffoscope "$first/$name" "$second/$name" | head -60 >&2 || true; done
    else
      echo "diffoscope shows what differs: diffoscope $first/NAME $second/NAME" >&2
    fi
    return 1
  fi
  (cd "$first" && sha256sum -- *.deb)
  echo "reproducible: $(ls "$first"/*.deb | wc -l) packages byte-identical from two paths and clocks"
}

# The files of each package, with --verbose.
list_packages () { # ARCH...
  local arch
  [ -n "$verbose" ] || return 0
  for arch in "$@"; do
    for deb in dist/*_"$arch".deb; do
      [ -e "$deb" ] || continue
      echo "== $deb"
      dpkg-deb -c "$deb" | awk '{print "   " $6 ($7 ? " " $7 " " $8 : "")}'
    done
  done
}

# Debian's test runner against the packages just built, in a testbed apart
# from this machine (build-aux/testbed.sh): this machine's own packages stay
# as they are, and so does the testbed's root, so runs from other clones go
# on beside this one.
package_autopkgtest () {
  local native debs=() status=0
  native=$(dpkg --print-architecture)
  for deb in dist/*_"$pkg_version"_"$native".deb dist/*_"$pkg_version"_all.deb; do
    [ -e "$deb" ] || continue
    case $deb in *-dbgsym_*) continue ;; esac
    debs+=("$deb")
  done
  local out=build-package-$native/autopkgtest
  rm -rf "$out" "$out.log"
  build-aux/testbed.sh --output-dir "$out" "${debs[@]}" \
    "dist/libtolvane-glib_$pkg_version.dsc" >"$out.log" 2>&1 || status=$?
  sed 's/^/autopkgtest: /' "$out/summary" 2>/dev/null || true
  if [ $status -ne 0 ]; then
    tail -30 "$out.log" >&2
    echo "autopkgtest: FAILED (exit status $status, log: $out.log)" >&2
  fi
  return $status
}

# The installed-consumer programs built against ARCH's runtime and -dev
# packages unpacked into a sysroot, with the cross compilers TOOLS-gcc and
# TOOLS-g++, run under EMULATOR (none for i386): the library in that
# sysroot is the only one of that machine there is. MULTIARCH is ARCH's
# library folder.
package_sysroot_consumer () {
  local arch=$1 multiarch=$2 tools=$3 emulator=$4 sysroot pc status=0
  sysroot=$(mktemp -d)
  for pkg in libtolvane-glib1 libtolvane-glib-dev libtolvane-launcher0 libtolvane-launcher-dev; do
    dpkg-deb -x "dist/${pkg}_${pkg_version}_$arch.deb" "$sysroot"
  done
  pc=$sysroot/usr/lib/$multiarch/pkgconfig
  sed -i "s|^prefix=|prefix=$sysroot|" "$pc/tolvane-glib.pc" "$pc/tolvane-launcher.pc"
  PKG_CONFIG_PATH=$pc \
  PKG_CONFIG_LIBDIR=/usr/lib/$multiarch/pkgconfig:/usr/share/pkgconfig \
  CC=$tools-gcc CXX=$tools-g++ EXE_WRAPPER=$emulator \
  LD_LIBRARY_PATH=$sysroot/usr/lib/$multiarch \
    debian/tests/installed-consumer || status=$?
  rm -rf "$sysroot"
  return $status
}

# package_cross NEED-SET ARCH MULTIARCH TOOLS READELF-MACHINE EMULATOR: the
# packages for ARCH cross-built without their tests (the suite runs on
# that machine in ./run test), then checked as the native ones are, and
# a consumer of them built and run.
package_cross () {
  local set=$1 arch=$2 multiarch=$3 tools=$4 machine=$5 emulator=$6
  build-aux/need.sh "$set" "crossbuild-essential-$arch"
  export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} nocheck"
  need_build_deps "$arch" cross,nocheck
  package_build "$arch" --host-arch="$arch" --build=any --build-profiles=cross,nocheck
  check_library_package "$arch" "$tools-readelf" "$machine"
  package_sysroot_consumer "$arch" "$multiarch" "$tools" "$emulator"
  list_packages "$arch"
}

verbose=
if [ "${1:-}" = --verbose ]; then verbose=1; shift; fi
build-aux/need.sh build-essential debhelper dpkg-dev lintian git
pkg_version=$(dpkg-parsechangelog -S Version)
case "${1:-}" in
  "")
    build-aux/need.sh autopkgtest
    native=$(dpkg --print-architecture)
    need_build_deps "$native"
    rm -f dist/*_all.* dist/*.dsc dist/*.tar.*
    package_build "$native"
    case $native in
      amd64) machine=X86-64 ;;
      arm64) machine=AArch64 ;;
      *) machine=. ;;
    esac
    check_library_package "$native" readelf "$machine"
    package_autopkgtest
    list_packages "$native" all ;;
  aarch64) package_cross @arm64 arm64 aarch64-linux-gnu aarch64-linux-gnu AArch64 qemu-aarch64 ;;
  armhf) package_cross @armhf armhf arm-linux-gnueabihf arm-linux-gnueabihf ARM qemu-arm ;;
  i386) package_cross @i386 i386 i386-linux-gnu i686-linux-gnu 'Intel 80386' '' ;;
  reproducible)
    build-aux/need.sh faketime
    need_build_deps "$(dpkg --print-architecture)"
    package_reproducible ;;
  *) echo "unknown package target '$1'" >&2; exit 2 ;;
esac
