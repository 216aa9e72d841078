#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# The Debian symbols file lists exactly the exported names, under the
# library's soname and package, and no symbol newer than this version.
# Usage: symbols-check.sh EXPORTS-FILE SYMBOLS-FILE SONAME PACKAGE VERSION
set -u
export LC_ALL=C
exports=$1
symbols=$2
soname=$3
package=$4
version=$5
# Beside those of the other libraries' checks in the same folder.
names=$(basename "$symbols" .symbols).names
status=0
fail () { echo "FAIL: $*"; status=1; }

header=$(head -n 1 "$symbols")
[ "$header" = "$soname $package #MINVER#" ] ||
  fail "symbols file starts with '$header', not '$soname $package #MINVER#'"
sed -n 's/^ \([^@ ]*\)@Base .*/\1/p' "$symbols" | sort > "$names"
if ! sort "$exports" | diff -u - "$names"; then
  fail "$symbols differs from $exports (- list, + symbols file)"
fi
newest=$(sed -n 's/^ [^ ]*@Base \(.*\)/\1/p' "$symbols" | sort -V | tail -n 1)
if [ "$(printf '%s\n%s\n' "$newest" "$version" | sort -V | tail -n 1)" != "$version" ]; then
  fail "symbols file names version $newest, newer than $version"
fi
[ $status = 0 ] && echo "symbols ok: $(grep -c '@Base' "$symbols") names, $soname"
exit $status
