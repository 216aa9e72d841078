#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# Checks the built library's binary interface: exactly the expected
# functions exported, under plain unversioned names, the soname, and no
# dependency beyond GLib and the C library.
# Usage: abi-check.sh LIBRARY EXPORTS-FILE [READELF]
set -u
lib=$1
expected=$2
readelf=${3:-readelf}
status=0
fail () { echo "FAIL: $*"; status=1; }

# Defined dynamic symbols: readelf --dyn-syms columns are
# Num Value Size Type Bind Vis Ndx Name.
$readelf --dyn-syms -W "$lib" |
  awk '$7 != "UND" && $5 != "LOCAL" && NF >= 8 && $1 ~ /^[0-9]+:$/ { print $8 }' |
  sort > exports.actual
if ! sort "$expected" | diff -u - exports.actual; then
  fail "exported symbols differ from $expected (- expected, + built)"
fi
if grep -q '@' exports.actual; then
  fail "exported symbols carry version tags"
fi
if $readelf -S -W "$lib" | grep -q '\.gnu\.version_d'; then
  fail "library defines symbol versions"
fi

soname=$($readelf -d -W "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libtolvane-glib.so.1" ] || fail "soname is '$soname'"

# GLib is needed; the C library may be, when the linker sees a use of it.
needed=$($readelf -d -W "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
case "$needed" in
  "libglib-2.0.so.0 " | "libc.so.6 libglib-2.0.so.0 ") ;;
  *) fail "needed libraries are '$needed'" ;;
esac

[ $status = 0 ] && echo "ABI ok: $(wc -l < exports.actual) exports, soname $soname, needs $needed"
exit $status
