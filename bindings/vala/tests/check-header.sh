#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# The C that valac writes for SOURCE includes tolvane-glib.h and declares no
# library function of its own. Only the header's prototypes, with their
# one-byte bool results, make the C compiler widen each result to gboolean;
# a prototype with gboolean would read the bool's register as an int.
# Usage: check-header.sh VALAC VAPIDIR SOURCE.vala
set -eu
valac=$1 vapidir=$2 source=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cp "$source" "$out/"
(cd "$out" && "$valac" -C --vapidir "$vapidir" --pkg tolvane-glib "${source##*/}")
c=$out/$(basename "$source" .vala).c
status=0
grep -qx '#include <tolvane-glib.h>' "$c" ||
  { echo "FAIL: valac's C does not include tolvane-glib.h"; status=1; }
if grep -nE '^[^[:space:]#].*\bg_corvel_entry_[a-z_]+ *\(' "$c"; then
  echo "FAIL: valac's C declares the library functions above itself"
  status=1
fi
calls=$(grep -cE '\bg_corvel_entry_[a-z_]+ *\(' "$c" || true)
[ $status -eq 0 ] && echo "valac's C calls the library $calls times, all through tolvane-glib.h"
exit $status
