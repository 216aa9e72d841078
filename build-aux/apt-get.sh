#!/usr/bin/env bash
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# apt-get as every install of this project runs it: no questions, no
# recommends, and waiting for another apt or dpkg run on the machine rather
# than failing. apt-get update does not wait for the lock of the package
# lists, so it tries again for a few minutes while another run holds that.
set -uo pipefail
export DEBIAN_FRONTEND=noninteractive
opts=(-o DPkg::Lock::Timeout=600 -o APT::Install-Recommends=false)
if [ "${1:-}" != update ]; then
  exec apt-get -y "${opts[@]}" "$@"
fi
for try in $(seq 60); do
  err=$(apt-get "${opts[@]}" "$@" 2>&1 >/dev/null) && exit 0
  case $err in
    *"Could not get lock"*) [ "$try" -eq 1 ] && echo "apt-get update: waiting for the lock" >&2
                            sleep 5 ;;
    *) printf '%s\n' "$err" >&2; exit 1 ;;
  esac
done
printf '%s\n' "$err" >&2
exit 1
