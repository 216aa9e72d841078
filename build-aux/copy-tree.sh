#!/usr/bin/env bash
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# copy-tree.sh DEST: copies the work tree as git sees it, uncommitted edits
# and new files included, into the folder DEST.
set -euo pipefail
dest=$(realpath "$1")
cd "$(dirname "$0")/.."
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do
    if [ -e "$f" ]; then printf '%s\0' "$f"; fi
  done | xargs -0 cp --parents -t "$dest" --
