#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# Checks the built library's binary interface: exactly the expected
# functions exported, under plain unversioned names, the soname, and no
# dependency beyond the libraries NEEDED names (space-separated, in any
# order; a name ending in ? may be missing, as the C library is when the
# linker sees no use of it).
# Usage: abi-check.sh LIBRARY EXPORTS-FILE SONAME VERSION NEEDED [READELF]
set -u
export LC_ALL=C
lib=$1
expected=$2
want_soname=$3
version=$4
want_needed=$5
readelf=${6:-readelf}
# Beside those of the other libraries' checks in the same folder.
actual=$(basename "$expected" .txt).actual
status=0
fail () { echo "FAIL: $*"; status=1; }

# Defined dynamic symbols: readelf --dyn-syms columns are
# Num Value Size Type Bind Vis Ndx Name.
$readelf --dyn-syms -W "$lib" |
  awk '$7 != "UND" && $5 != "LOCAL" && NF >= 8 && $1 ~ /^[0-9]+:$/ { print $8 }' |
  sort > "$actual"
if ! sort "$expected" | diff -u - "$actual"; then
  fail "exported symbols differ from $expected (- expected, + built)"
fi
if grep -q '@' "$actual"; then
  fail "exported symbols carry version tags"
fi
if $readelf -S -W "$lib" | grep -q '\.gnu\.version_d'; then
  fail "library defines symbol versions"
fi

soname=$($readelf -d -W "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "$want_soname" ] || fail "soname is '$soname', not '$want_soname'"
case "$(basename "$lib")" in
  *.so."$version") ;;
  *) fail "library file $(basename "$lib") does not carry version $version" ;;
esac

needed=$($readelf -d -W "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
for name in $needed; do
  case " $want_needed " in
    *" $name "* | *" $name? "*) ;;
    *) fail "needs $name, which is not one of: $want_needed" ;;
  esac
done
for name in $want_needed; do
  case "$name" in
    *\?) ;;
    *) case " $needed" in *" $name "*) ;; *) fail "does not need $name" ;; esac ;;
  esac
done

[ $status = 0 ] && echo "ABI ok: $(wc -l < "$actual") exports, soname $soname, needs $needed"
exit $status
