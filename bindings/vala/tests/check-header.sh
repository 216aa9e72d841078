#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# The C that valac writes for SOURCE includes HEADER and declares no
# function of the library (those named PREFIX...) of its own. Only the
# header's prototypes, with the core's one-byte bool results, make the C
# compiler widen each result to gboolean; a prototype with gboolean would
# read the bool's register as an int.
# Each list's length goes into a gsize, the header's type: a binding that
# declared it int or a 64-bit integer would have the library write 8 bytes
# into 4 (the high half read back on a big-endian machine) or 4 into 8, so
# the type is checked here, where it shows on every machine, and not by
# results that happen to come out right on this one.
# Usage: check-header.sh VALAC VAPIDIR SOURCE.vala HEADER PREFIX
set -eu
valac=$1 vapidir=$2 source=$3 header=$4 prefix=$5
# The binding's package is named as its header.
package=$(basename "$header" .h)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cp "$source" "$out/"
(cd "$out" && "$valac" -C --vapidir "$vapidir" --pkg "$package" "${source##*/}")
c=$out/$(basename "$source" .vala).c
status=0
grep -qx "#include <$package.h>" "$c" ||
  { echo "FAIL: valac's C does not include $package.h"; status=1; }
if grep -nE "^[^[:space:]#].*\\b$prefix[a-z_]+ *\\(" "$c"; then
  echo "FAIL: valac's C declares the library functions above itself"
  status=1
fi
# The functions whose prototype in the header has a gsize * parameter, then,
# function by function in valac's C, the type of the variable each call to
# them passes by address. valac opens each function's body with a { of its
# own, declares its variables at the top, one to a line, and restarts their
# numbering in every function.
if ! awk -v prefix="$prefix" '
  FNR == NR {
    if ($0 !~ /^ *\*/ && match($0, prefix "[a-z_]+ *\\("))
      name = substr($0, RSTART, RLENGTH - 1)
    if ($0 ~ /gsize +\*/) { sub(/ +$/, "", name); lists[name] = 0 }
    next
  }
  /^\{/ { split("", type) }
  /^[ \t]+[A-Za-z_][A-Za-z0-9_*]* +[A-Za-z_][A-Za-z0-9_]* *(=|;)/ {
    t = $2; sub(/[ =;].*/, "", t)
    if (!(t in type)) type[t] = $1
  }
  {
    for (name in lists) {
      if ($0 !~ "(^|[^a-z_])" name " \\(")
        continue
      lists[name]++
      if (!match($0, /&[A-Za-z_][A-Za-z0-9_]*\)/)) {
        print "FAIL: " name " is called with no length: " $0; bad = 1
        continue
      }
      var = substr($0, RSTART + 1, RLENGTH - 2)
      if (!(var in type) || type[var] != "gsize") {
        print "FAIL: " name " writes its length into " (var in type ? type[var] : "undeclared") " " var ", not gsize"
        bad = 1
      }
    }
  }
  END {
    for (name in lists) {
      if (lists[name] == 0) { print "FAIL: " name " is never called, so its length type goes unchecked"; bad = 1 }
      functions++; calls += lists[name]
    }
    if (!bad) print calls " calls to the " functions " list functions write their length into a gsize"
    exit bad
  }' "$header" "$c"; then
  status=1
fi
calls=$(grep -cE "\\b$prefix[a-z_]+ *\\(" "$c" || true)
[ $status -eq 0 ] && echo "valac's C calls the library $calls times, all through $package.h"
exit $status
