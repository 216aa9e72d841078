#!/usr/bin/env bash
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# testbed.sh AUTOPKGTEST-ARGUMENTS...: runs autopkgtest with those
# arguments in a testbed apart from this machine, whose installed packages
# it never touches. The testbed is a Debian root seen through an overlay:
# the root stays as it was, and what the run installs and writes goes to a
# tmpfs of a mount namespace of this run's own, which goes with the run
# however it ends. The root is Debian 12's of build-aux/debian-root.sh,
# held under its shared lock, or the one TOLVANE_TESTBED names (/ inside
# the roots debian-root.sh runs the suite in, whose release the packages
# were built for).
#
# autopkgtest's chroot server runs each command with chroot(8) as root,
# needing neither a daemon nor configuration on this machine; it undoes
# nothing itself, which the overlay does. (The unshare server maps
# subordinate ids that root has none of here; schroot wants its own
# configuration under /etc.)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${TOLVANE_TESTBED:-}" ]; then
  [ -n "${TOLVANE_ROOT:-}" ] || exec build-aux/debian-root.sh --with debian12 "$0" "$@"
  TOLVANE_TESTBED=$TOLVANE_ROOT
fi
[ "$(id -u)" -eq 0 ] || { echo "testbed.sh: the testbed needs root (mount, chroot)" >&2; exit 1; }

top=$(mktemp -d)
trap 'rmdir "$top"' EXIT
# Inside a root of debian-root.sh, / is no mount point that unshare could
# make private, and needs not be: that root already runs in a private
# namespace of its own, which the mounts below stay inside.
propagation=private
[ "$TOLVANE_TESTBED" = / ] && propagation=unchanged
# The overlay refuses an upper folder inside its lower one, which a
# tmpfs of its own never is, even when the lower one is /.
unshare --mount --propagation "$propagation" env LOWER="$TOLVANE_TESTBED" TOP="$top" bash -euc '
  mount -t tmpfs -o mode=755 testbed "$TOP"
  mkdir "$TOP/upper" "$TOP/work" "$TOP/root"
  mount -t overlay -o "lowerdir=$LOWER,upperdir=$TOP/upper,workdir=$TOP/work" testbed "$TOP/root"
  mount -t proc proc "$TOP/root/proc"
  mount -t sysfs sysfs "$TOP/root/sys"
  mount --rbind /dev "$TOP/root/dev"
  # apt in the testbed reaches the archive as this machine does; the
  # update autopkgtest runs there needs no translated descriptions.
  cp /etc/resolv.conf "$TOP/root/etc/resolv.conf"
  echo "Acquire::Languages \"none\";" >"$TOP/root/etc/apt/apt.conf.d/90testbed"
  exec autopkgtest "$@" -- chroot "$TOP/root"' bash "$@"
