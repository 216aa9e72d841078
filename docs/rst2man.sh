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
