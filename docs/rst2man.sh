#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# Writes a manual page with rst2man, stopping at its first warning.
# docutils before 0.20 sets literal blocks in font C, which groff 1.23 has
# no longer on terminals (a warning for each block); the .EX and .EE macros,
# which newer docutils writes, render on both groff 1.22 and 1.23.
# Usage: rst2man.sh RST2MAN INPUT OUTPUT
set -eu
"$1" --halt=warning --no-datestamp "$2" "$3"
sed -i -e 's/^\.ft C$/.EX/' -e 's/^\.ft P$/.EE/' "$3"
# A page with a table asks man for tbl on its first line, as groff 1.23
# warns otherwise.
if grep -q '^\.TS' "$3"; then
  sed -i "1i '\\\\\" t" "$3"
fi
