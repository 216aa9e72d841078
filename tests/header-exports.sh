#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# The functions a public header marks with its export macro are exactly the
# names of the exports list, each once, and all carry the library's prefix:
# the list is then a witness of the header as well as of the built library,
# which abi-check.sh holds to it.
# Usage: header-exports.sh HEADER EXPORT-MACRO EXPORTS-FILE PREFIX
set -u
export LC_ALL=C
header=$1 macro=$2 exports=$3 prefix=$4
status=0
fail () { echo "FAIL: $*"; status=1; }

# The name of the function each line after a lone MACRO line declares.
awk -v macro="$macro" '
  marked && match($0, /[A-Za-z_][A-Za-z0-9_]* *\(/) {
    name = substr($0, RSTART, RLENGTH - 1); sub(/ +$/, "", name); print name
  }
  { marked = ($0 == macro) }' "$header" | sort > "${exports##*/}.header"
if ! sort "$exports" | diff -u - "${exports##*/}.header"; then
  fail "$header declares other functions than $exports (- list, + header)"
fi
if grep -v "^$prefix" "$exports"; then
  fail "names above in $exports do not start with $prefix"
fi
[ $status = 0 ] && echo "header ok: $(wc -l < "$exports") functions marked $macro, as listed"
exit $status
