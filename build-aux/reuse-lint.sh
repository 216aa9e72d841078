#!/usr/bin/env bash
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# reuse lint over the tree. Debian 12's reuse predates REUSE.toml; there it
# checks a copy of the tree with the same annotations written in the older
# .reuse/dep5 form.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! reuse --version | grep -qE '^reuse [0-2]\.'; then
  exec reuse lint
fi
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
build-aux/copy-tree.sh "$tree"
/usr/bin/python3 - "$tree" <<'PY'
import os, sys, tomllib
tree = sys.argv[1]
with open(os.path.join(tree, "REUSE.toml"), "rb") as f:
    annotations = tomllib.load(f)["annotations"]
out = ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", ""]
for a in annotations:
    paths = a["path"] if isinstance(a["path"], list) else [a["path"]]
    out += ["Files: " + " ".join(p.replace("**", "*") for p in paths),
            "Copyright: " + a["SPDX-FileCopyrightText"],
            "License: " + a["SPDX-License-Identifier"], ""]
os.remove(os.path.join(tree, "REUSE.toml"))
os.makedirs(os.path.join(tree, ".reuse"))
with open(os.path.join(tree, ".reuse", "dep5"), "w") as f:
    f.write("\n".join(out))
PY
cd "$tree" && reuse lint
