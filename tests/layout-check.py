#!/usr/bin/python3
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""Fails when anything outside src/ and launcher/ reaches inside them: a
meson.build elsewhere that puts either folder on an include path, or a
source file elsewhere that includes one of their headers (entry-private.h,
launcher-private.h or any other file of theirs). What they share with the
rest of the tree lives in common/.

Usage: layout-check.py SOURCE-ROOT, or layout-check.py --self-test, which
plants each fault in a small tree of its own and fails unless each one is
caught."""

import os
import re
import sys
import tempfile

PRIVATE = ("src", "launcher")
SOURCES = (".c", ".h", ".cpp", ".hpp", ".cc", ".def", ".vala", ".pyx")
INCLUDE_DIRS = re.compile(r"include_directories\s*\(([^)]*)\)", re.S)
QUOTED = re.compile(r"""'([^']*)'|"([^"]*)\"""")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)


def tracked(root):
    """The tree's files, relative to @root, without build folders, Git's
    and the packaging's own."""
    for here, dirs, files in os.walk(root):
        rel = os.path.relpath(here, root)
        dirs[:] = sorted(d for d in dirs if not (
            d.startswith((".", "build", "obj-", "dist"))
            or (rel == "." and d == "subprojects")
            or (rel == "debian" and d not in ("tests", "source", "upstream"))))
        for name in sorted(files):
            yield os.path.normpath(os.path.join(rel, name))


def owner(path):
    """The private folder that @path lies in, or None."""
    top = path.split(os.sep, 1)[0]
    return top if top in PRIVATE else None


def faults(root):
    files = list(tracked(root))
    private_names = {
        os.path.basename(f): owner(f) for f in files if owner(f) is not None
        and not f.endswith("meson.build")}
    for f in files:
        home = owner(f)
        text = None
        if os.path.basename(f) == "meson.build" and home is None:
            with open(os.path.join(root, f), encoding="utf-8") as fh:
                text = fh.read()
            for call in INCLUDE_DIRS.findall(text):
                for a, b in QUOTED.findall(call):
                    folder = os.path.normpath(
                        os.path.join(os.path.dirname(f), a or b))
                    if owner(folder) is not None:
                        yield f"{f}: include_directories names {folder}/"
        elif f.endswith(SOURCES):
            with open(os.path.join(root, f), encoding="utf-8",
                      errors="replace") as fh:
                text = fh.read()
            for name in INCLUDE.findall(text):
                parts = os.path.normpath(name).split(os.sep)
                theirs = private_names.get(parts[-1])
                if any(p in PRIVATE for p in parts[:-1]):
                    theirs = next(p for p in parts[:-1] if p in PRIVATE)
                if theirs is not None and theirs != home:
                    yield f"{f}: includes {name}, a file of {theirs}/"


def self_test():
    """Each fault planted alone must be caught; the clean tree passes."""
    clean = {
        "src/entry.cpp": '#include "entry-private.h"\n#include "precondition.h"\n',
        "src/entry-private.h": "",
        "launcher/launcher-private.h": '#include "precondition.h"\n',
        "launcher/meson.build": "include_directories('.', '../src')\n",
        "common/precondition.h": "",
        "common/meson.build": "x = include_directories('.')\n",
        "tests/test.cpp": '#include "precondition.h"\n#include <glib.h>\n',
        "build/src/whatever.h": "",
        "build/meson.build": "include_directories('../src')\n",
    }
    planted = {
        "meson path": ("bench/meson.build",
                       "e = executable('x',\n  include_directories: [\n"
                       "    include_directories('.', '../src')])\n"),
        "meson launcher": ("meson.build", 'include_directories("launcher")\n'),
        "entry-private.h": ("tools/x.c", '#include "entry-private.h"\n'),
        "launcher-private.h": ("bench/x.h", '#include "launcher-private.h"\n'),
        "a file of src/": ("tests/x.cpp", '#include "entry.cpp"\n'),
        "a path into src/": ("tests/y.cpp", '  #  include "../src/other.h"\n'),
        "core into launcher": ("launcher/x.cpp", '#include "entry-private.h"\n'),
    }
    failed = 0
    for name, (path, text) in [("clean", (None, None))] + list(planted.items()):
        with tempfile.TemporaryDirectory() as tmp:
            for rel, body in list(clean.items()) + [(path, text)]:
                if rel is None:
                    continue
                full = os.path.join(tmp, rel)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "a", encoding="utf-8") as fh:
                    fh.write(body)
            found = list(faults(tmp))
        if (name == "clean") != (not found):
            print(f"self-test {name}: {'missed' if not found else found}")
            failed += 1
    print(f"self-test: {len(planted) + 1 - failed} of {len(planted) + 1} cases"
          " as expected")
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = list(faults(sys.argv[1]))
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
