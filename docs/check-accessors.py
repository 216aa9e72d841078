# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""Fails unless the reference documents every accessor of accessors.def.

gtkdoc-check only sees what the header declares. This ties the reference to
the list itself: each accessor must be on its family's page of the sections
file and have a doc comment in the header that names the key it reads and
carries the annotations of its kind.

Usage: check-accessors.py ACCESSORS_DEF HEADER SECTIONS GKEYFILE_H
"""

import re
import sys

# Where each family's accessors are listed, by <FILE> of the sections file.
PAGES = {"DESKTOP": "desktop-entry", "APP": "application"}
# What the Returns: line of each kind must hold, and must not.
RETURNS = {
    "TEXT": ("(transfer full) (nullable):", "(array"),
    "LIST": ("(transfer full) (nullable) (array zero-terminated=1):", None),
    "BOOL": (None, "(transfer"),
    "BOOL_TRUE_WHEN_MISSING": (None, "(transfer"),
}


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def main(def_path, header_path, sections_path, gkeyfile_path):
    accessors = re.findall(
        r"^TOLVANE_ACCESSOR \((\w+), (\w+), (\w+), (\w+|\"[^\"]*\")\)$",
        read(def_path), re.M)
    if not accessors:
        sys.exit("%s: no accessors found" % def_path)
    glib_keys = dict(re.findall(r'^#define (G_KEY_FILE_DESKTOP_KEY_\w+)\s+'
                                r'"([^"]*)"', read(gkeyfile_path), re.M))
    pages = {}
    for page, body in re.findall(r"<SECTION>\s*<FILE>([^<]+)</FILE>(.*?)"
                                 r"</SECTION>", read(sections_path), re.S):
        for name in body.split():
            pages[name] = page
    docs = dict((m.group(1), m.group(0)) for m in re.finditer(
        r"/\*\*\n \* (\w+):\n(?: \*.*\n)*? \*/", read(header_path)))

    faults = []
    for kind, family, name, key in accessors:
        key = glib_keys.get(key) or key.strip('"')
        if pages.get(name) != PAGES[family]:
            faults.append("%s: not on the %s page of %s (found: %s)"
                          % (name, PAGES[family], sections_path,
                             pages.get(name, "nowhere")))
        doc = docs.get(name)
        if doc is None:
            faults.append("%s: no doc comment in %s" % (name, header_path))
            continue
        if '"%s"' % key not in doc:
            faults.append('%s: its doc comment does not name "%s"'
                          % (name, key))
        returns = re.search(r"^ \* Returns: (.*)$", doc, re.M)
        must, must_not = RETURNS[kind]
        if returns is None:
            faults.append("%s: no Returns: in its doc comment" % name)
        elif ((must and not returns.group(1).startswith(must))
              or (must_not and must_not in returns.group(1))):
            faults.append("%s: Returns: does not fit a %s accessor: %s"
                          % (name, kind, returns.group(1)))
        if (kind == "LIST") != ("\n * @length:" in doc):
            faults.append("%s: @length %s" % (
                name, "undocumented" if kind == "LIST" else "documented"))
    for fault in faults:
        print(fault)
    print("%d accessors, %d faults" % (len(accessors), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
