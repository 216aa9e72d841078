#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# Builds a parent project that takes a copy of this tree as its subproject,
# runs its program, and checks that the parent inherits none of the
# library's tests and installs only the two libraries (the core and the
# launcher), their headers and their .pc files.
# Usage: subproject-consumer.sh SOURCE-ROOT PARENT-DIR
set -eu
source_root=$1 parent_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp -R "$parent_dir" "$work/parent"
sub="$work/parent/subprojects/tolvane-glib"
mkdir -p "$sub"
# The files of the checkout, new ones included; no build folders.
if git -C "$source_root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  "$source_root/build-aux/copy-tree.sh" "$sub"
else
  tar -C "$source_root" --exclude='./build*' --exclude='./obj-*' -cf - . |
    tar -C "$sub" -xf -
fi
[ -f "$sub/meson.build" ] || { echo "FAIL: could not copy the tree"; exit 1; }

cd "$work"
# Forced, so that an installed copy of the library cannot stand in.
if ! meson setup build parent --force-fallback-for=tolvane-glib >setup.log 2>&1; then
  cat setup.log
  echo "FAIL: the parent does not configure"
  exit 1
fi
meson compile -C build >compile.log 2>&1 || { cat compile.log; exit 1; }
./build/parent

# Meson lists the parent's one test as "parent", as "parent / parent" when
# another project has tests too, and from 1.12 on as "parent:parent".
others=$(meson test -C build --no-rebuild --list |
  grep -v -x -e parent -e 'parent / parent' -e 'parent:parent' || true)
if [ -n "$others" ]; then
  printf 'FAIL: the parent lists tests besides its own:\n%s\n' "$others"
  exit 1
fi

meson install -C build --quiet --destdir "$work/dest" >/dev/null
installed=$(cd dest && find . -type f -o -type l | sort)
unexpected=$(printf '%s\n' "$installed" | grep -v -e '/bin/parent$' \
  -e '/include/tolvane-\(glib\|launcher\)\.h$' \
  -e '/libtolvane-\(glib\|launcher\)\.so[.0-9]*$' \
  -e '/pkgconfig/tolvane-\(glib\|launcher\)\.pc$' || true)
if [ -n "$unexpected" ]; then
  printf 'FAIL: the parent installs more than the library:\n%s\n' "$unexpected"
  exit 1
fi
for part in tolvane-glib.h libtolvane-glib.so tolvane-glib.pc \
  tolvane-launcher.h libtolvane-launcher.so tolvane-launcher.pc; do
  printf '%s\n' "$installed" | grep -q "/$part\$" ||
    { echo "FAIL: the parent does not install $part"; exit 1; }
done
echo "subproject consumer ok: no inherited test, installed:" $installed
