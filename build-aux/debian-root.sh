#!/usr/bin/env bash
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# debian-root.sh RELEASE: the whole suite and the package build in a Debian
# root, on a copy of the tree. RELEASE is debian11, debian13 or unstable.
# debian-root.sh --with s390x COMMAND...: runs COMMAND with the path of a
# root of Debian 12's s390x -dev packages in TOLVANE_ROOT, holding its lock.
# They are unpacked, never run as a system: the sysroot of the s390x cross
# build and qemu-s390x's library prefix (Debian 12's security archive has
# no s390x, so this machine's newer libc has no s390x match to install
# beside it).
# debian-root.sh --with debian12 COMMAND...: the same with a Debian 12 root
# that has what the packages' autopkgtest tests need besides the packages
# themselves; build-aux/testbed.sh runs them in a throwaway view of it,
# which never writes to it.
# debian-root.sh --in i386 COMMAND...: runs COMMAND inside a Debian 12 i386
# root, which this machine runs as it is, with the checkout and the corpus
# at their own paths: i386 programs that need their own interpreter (the
# Python module's tests).
# A root is made with debootstrap from the archive in this machine's apt
# sources and kept in the cache for a week. Runs from any clone share it:
# each holds a shared lock on it (making or renewing it takes the lock
# alone), works in a folder of its own inside it, and mounts /proc, /sys
# and /dev in a mount namespace of its own, which goes away with the run.
set -euo pipefail
cd "$(dirname "$0")/.."

mode= release=${1:-}
case $release in
  --with|--in)
    mode=$1 release=${2:-}
    shift 2 || true
    [ $# -gt 0 ] || { echo "debian-root.sh $mode $release: no command" >&2; exit 2; } ;;
esac
case $release in
  debian11) suite=bullseye ;;
  debian13) suite=trixie ;;
  unstable) suite=sid ;;
  debian12|i386|s390x) suite=bookworm ;;
  *) echo "unknown Debian root '$release'" >&2; exit 2 ;;
esac
case $release:$mode in
  s390x:--with|debian12:--with|i386:--in|debian11:|debian13:|unstable:) ;;
  *) echo "debian-root.sh: the $release root is not for ${mode:-running the suite}" >&2; exit 2 ;;
esac
build-aux/need.sh debootstrap

# The archive this machine installs from: the first address of its apt
# sources that is not the security archive.
debian_mirror () {
  local uri
  uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk -v RS= '!/Enabled: *no/ && !/Suites:[^\n]*-security/ &&
      match($0, /URIs:[ \t]*[^ \t\n]+/) {
        u = substr($0, RSTART, RLENGTH); sub(/URIs:[ \t]*/, "", u); print u; exit }')
  [ -n "$uri" ] || uri=$(awk '$1 == "deb" && !/-security/ {
      for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' \
    /etc/apt/sources.list 2>/dev/null)
  [ -n "$uri" ] || { echo "no Debian archive in this machine's apt sources" >&2; return 1; }
  echo "$uri"
}

cache=${XDG_CACHE_HOME:-$HOME/.cache}/tolvane-glib
root=$cache/$release

make_root () {
  # Roots made before runs had mount namespaces of their own may still
  # have something mounted; nothing may be under a root that is removed.
  if findmnt -rn -o TARGET | grep -q "^$root/"; then
    echo "something is still mounted under $root" >&2; exit 1
  fi
  local mirror
  mirror=$(debian_mirror)
  echo "Making a $release root in $root" >&2
  rm -rf "$root" "$root.new"
  case $release in
    i386)
      # The Python module's tests: the interpreter, pytest and PyGObject,
      # and GLib for the library they load.
      debootstrap --arch=i386 --variant=minbase \
        --include=python3,python3-pytest,python3-gi,libglib2.0-0 \
        "$suite" "$root.new" "$mirror" >"$root.log" 2>&1 || { tail -20 "$root.log" >&2; exit 1; }
      ;;
    s390x)
      # Only debootstrap's first stage, which unpacks without running
      # anything; the packages it fetched but left packed are unpacked the
      # same way, keeping the root's merged /usr links.
      debootstrap --foreign --arch=s390x --variant=minbase \
        --include=libglib2.0-dev,libgtest-dev,libjson-glib-dev,libstdc++-12-dev \
        "$suite" "$root.new" "$mirror" >"$root.log" 2>&1 || { tail -20 "$root.log" >&2; exit 1; }
      local deb
      for deb in "$root.new"/var/cache/apt/archives/*.deb; do
        dpkg-deb --fsys-tarfile "$deb" | tar -C "$root.new" --keep-directory-symlink -xf -
      done
      # qemu-s390x looks for every path in the root first: the device
      # nodes debootstrap made must not stand in for this machine's.
      rm -rf "$root.new/dev"
      # The constant the s390x cross file builds its paths from.
      printf '%s\n' '# Written by build-aux/debian-root.sh: where the s390x root is.' \
        '[constants]' "root = '$root'" >"$cache/s390x.ini"
      ;;
    debian12)
      # debian/tests' Depends other than the project's packages, what
      # those packages depend on, and apt-utils, with which autopkgtest
      # makes an archive of the packages it tests: a run downloads nothing.
      debootstrap --variant=minbase \
        --include=build-essential,pkgconf,valac,libglib2.0-dev,libjson-glib-1.0-0,python3,apt-utils \
        "$suite" "$root.new" "$mirror" >"$root.log" 2>&1 || { tail -20 "$root.log" >&2; exit 1; }
      ;;
    *)
      # A build machine has build-essential; minbase alone does not.
      debootstrap --variant=minbase --include=build-essential "$suite" "$root.new" "$mirror" \
        >"$root.log" 2>&1 || { tail -20 "$root.log" >&2; exit 1; }
      ;;
  esac
  case $release in
    debian11)
      # Debian 11's meson (0.56) is older than the project allows; Debian
      # 12's is architecture-independent and runs on Debian 11's Python.
      echo "deb $mirror bookworm main" >"$root.new/etc/apt/sources.list.d/bookworm.list"
      cat >"$root.new/etc/apt/preferences.d/meson" <<'PIN'
Package: *
Pin: release n=bookworm
Pin-Priority: 1

Package: meson
Pin: release n=bookworm
Pin-Priority: 990
PIN
      ;;
    unstable)
      # The archive's Release file for unstable may be past its
      # Valid-Until date between two updates of the archive.
      echo 'Acquire::Check-Valid-Until "false";' \
        >"$root.new/etc/apt/apt.conf.d/99no-check-valid-until" ;;
  esac
  mv "$root.new" "$root"
  touch "$root/.made"
}

fresh () { [ -n "$(find "$root/.made" -mtime -7 2>/dev/null)" ]; }

# debootstrap and chroot need root; a root already made serves anyone.
if ! fresh && [ "$(id -u)" -ne 0 ]; then
  echo "making the $release root needs root (debootstrap)" >&2; exit 1
fi

# Runs hold the root's lock shared. One run at a time may make the root
# (the second lock), and it waits for the runs that use the old one.
mkdir -p "$cache"
exec {lock}>"$cache/$release.lock" {making}>"$cache/$release.making.lock"
flock -s "$lock"
if ! fresh; then
  flock -u "$lock"
  flock -x "$making"
  if ! fresh; then
    flock -x "$lock"
    make_root
  fi
  flock -s "$lock"
  flock -u "$making"
  exec {making}>&-
fi

# The lock stays held by COMMAND, which inherits it.
[ "$mode" = --with ] && TOLVANE_ROOT=$root exec "$@"
[ "$(id -u)" -eq 0 ] || { echo "debian-root.sh: the $release root needs root (chroot)" >&2; exit 1; }

if [ "$mode" = --in ]; then
  # The corpus at the path TOLVANE_CORPUS names, whatever links lead to it.
  corpus=
  if [ -n "${TOLVANE_CORPUS:-}" ] && [ -d "$TOLVANE_CORPUS" ]; then
    TOLVANE_CORPUS=$(cd "$TOLVANE_CORPUS" && pwd)
    corpus=$TOLVANE_CORPUS
  fi
  exec unshare --mount --propagation private env ROOT="$root" HERE="$PWD" CORPUS="$corpus" \
    bash -euc '
    mount -t proc proc "$ROOT/proc"
    mount --rbind /dev "$ROOT/dev"
    for dir in "$HERE" ${CORPUS:+"$CORPUS"}; do
      mkdir -p "$ROOT$dir"
      mount --bind "$(realpath "$dir")" "$ROOT$dir"
    done
    exec chroot "$ROOT" sh -c "cd \"\$0\" && exec \"\$@\"" "$HERE" "$@"' bash "$@"
fi

work=$(mktemp -d "$root/src-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Tests that drop root to nobody must still reach their files.
chmod 755 "$work"
trap 'exit 130' INT TERM HUP
build-aux/copy-tree.sh "$work"
git -C "$work" init -q && git -C "$work" add -A
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/corpus"
corpus=
if [ -n "${TOLVANE_CORPUS:-}" ] && [ -d "$TOLVANE_CORPUS" ]; then
  corpus=$(realpath "$TOLVANE_CORPUS")
fi

# The mounts live in this run's namespace only, so other runs never see
# them and they go when the run ends, however it ends. The packages built
# here are tested in a throwaway view of this root (TOLVANE_TESTBED), the
# release they were built for, which leaves the root as it was.
unshare --mount --propagation private env ROOT="$root" CORPUS="$corpus" \
  WORK="/${work##*/}" CI="${CI:-}" RELEASE="$release" bash -euc '
  mount -t proc proc "$ROOT/proc"
  mount -t sysfs sysfs "$ROOT/sys"
  mount --rbind /dev "$ROOT/dev"
  corpus_env=()
  if [ -n "$CORPUS" ]; then
    mount --bind -o ro "$CORPUS" "$ROOT/corpus"
    corpus_env=(TOLVANE_CORPUS=/corpus)
  fi
  exec chroot "$ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 CI="$CI" "${corpus_env[@]}" RELEASE="$RELEASE" WORK="$WORK" \
    TOLVANE_TESTBED=/ bash -ec "
      cd \"\$WORK\"
      echo \"\$RELEASE root: Debian \$(cat /etc/debian_version), work folder \$WORK\"
      ./run test
      ./run package
      echo \"\$RELEASE: the suite and the packages passed with GLib \$(pkg-config --modversion glib-2.0)\""
'
