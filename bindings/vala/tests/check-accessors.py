# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

"""Every fixed-key accessor in common/accessors.def is declared in the Vala
binding, with the result its kind gives, and the walk calls it.

The binding's C names are derived as valac derives them: a method's own
cname, else its class's cprefix and the method's name. A name the binding
misspells would only show as a C compiler error in a program that calls it,
and an accessor the walk never calls would never be compiled at all.

Usage: check-accessors.py ACCESSORS.def BINDING.vapi WALK.vala
"""

import re
import sys

# What each kind of accessor returns in Vala, and whether it is a list with
# a length.
RESULTS = {
    "TEXT": "string?",
    "LIST": "string[]?",
    "BOOL": "bool",
    "BOOL_TRUE_WHEN_MISSING": "bool",
}

COMMENT = re.compile(r"/\*.*?\*/|//[^\n]*", re.S)
ACCESSOR = re.compile(r"^TOLVANE_ACCESSOR \((\w+), (\w+), (\w+), ", re.M)
ATTRIBUTE = re.compile(r"^\s*\[(.*)\]\s*$")
SCOPE = re.compile(r"\b(?:class|namespace|struct)\s+(\w+)")
METHOD = re.compile(r"^\s*public\s+(?:static\s+)?(?:([\w.]+(?:\[\])?\??)\s+)?([\w.]+)\s*\(")


def read(path):
    with open(path, encoding="utf-8") as f:
        return COMMENT.sub("", f.read())


def attribute(attributes, name):
    found = re.search(r"\b%s\s*=\s*\"([^\"]*)\"" % name, attributes)
    return found.group(1) if found else None


def declarations(vapi):
    """C name -> (Vala name, result type, CCode attributes) of each method."""
    found = {}
    prefixes = []  # (cprefix, brace depth it opened at)
    depth = 0
    pending = ""
    for line in vapi.splitlines():
        attr = ATTRIBUTE.match(line)
        if attr:
            pending += " " + attr.group(1)
            continue
        scope = SCOPE.search(line)
        method = METHOD.match(line)
        if scope and "{" in line:
            name = scope.group(1)
            outer = prefixes[-1][0] if prefixes else ""
            prefix = attribute(pending, "cprefix")
            if prefix is None:
                prefix = outer + name.lower() + "_"
            prefixes.append((prefix, depth))
        elif method and prefixes:
            result, name = method.groups()
            if "." in name:  # a named constructor, Entry.from_x: new_from_x
                name = "new_" + name.split(".", 1)[1]
            prefix = prefixes[-1][0]
            cname = attribute(pending, "cname") or prefix + name
            found[cname] = (method.group(2), result, pending)
        if line.strip():
            pending = ""
        depth += line.count("{") - line.count("}")
        while prefixes and depth <= prefixes[-1][1]:
            prefixes.pop()
    return found


def main(def_path, vapi_path, walk_path):
    accessors = ACCESSOR.findall(read(def_path))
    declared = declarations(read(vapi_path))
    walk = read(walk_path)
    failures = []
    if not accessors:
        failures.append("%s lists no accessor" % def_path)
    for kind, _family, function in accessors:
        if function not in declared:
            failures.append("%s is not in %s" % (function, vapi_path))
            continue
        name, result, attributes = declared[function]
        if result != RESULTS[kind]:
            failures.append("%s (%s) returns %s in the binding, not %s"
                            % (function, kind, result, RESULTS[kind]))
        if kind == "LIST" and attribute(attributes, "array_length_type") != "gsize":
            failures.append("%s: its length is not declared gsize" % function)
        if not re.search(r"\.%s\b" % re.escape(name), walk):
            failures.append("%s (%s) is never called in %s" % (function, name, walk_path))
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("%d accessors: all in the binding, all called by the walk" % len(accessors))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    sys.exit(main(*sys.argv[1:]))
