#!/bin/sh
# SPDX-FileCopyrightText: The libtolvane-glib authors
# SPDX-License-Identifier: LGPL-2.1-or-later

# need.sh --installed against a dpkg-query of its own on PATH: a package
# whose triggers are pending is installed (./run package would otherwise
# purge a package the machine already had), one half set up or removed is
# not, and several are installed only when each one is.
# Usage: need-check.sh NEED-SH
set -u
need=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
# Each package is named after its dpkg status; "gone" is unknown to dpkg.
cat >"$fake/dpkg-query" <<'EOF'
#!/bin/sh
for pkg; do :; done
case $pkg in
  gone) echo "dpkg-query: no packages found matching $pkg" >&2; exit 1 ;;
  config-files) printf 'deinstall ok config-files' ;;
  *) printf 'install ok %s' "$pkg" ;;
esac
EOF
chmod +x "$fake/dpkg-query"

status=0
# expect STATUS PKG...: need.sh --installed PKG... exits STATUS.
expect () {
  want=$1
  shift
  PATH="$fake:$PATH" bash "$need" --installed "$@"
  got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: need.sh --installed $* exits $got, not $want"
    status=1
  fi
}
expect 0 installed
expect 0 triggers-pending
expect 0 triggers-awaited
expect 1 half-configured
expect 1 unpacked
expect 1 config-files
expect 1 gone
expect 0 installed triggers-pending
expect 1 installed gone
[ $status -eq 0 ] && echo "need.sh --installed ok"
exit $status
