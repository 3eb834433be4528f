#!/usr/bin/env bash
# Installs the build into a temporary prefix, as a distribution's packaging
# does, and runs the installed program.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
# Exactly these: Debian's forms of the copyright and changelog are the .deb's
# alone, the licence the .rpm's, and a distribution's own packaging lists
# just what it expects.
installed=$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')
expected='bin/vendrel share/doc/vendrel/CHANGELOG.md share/doc/vendrel/README.md '
expected+='share/man/man1/vendrel.1.gz '
[[ $installed == "$expected" ]] || { echo "installed: $installed; expected: $expected"; exit 1; }
output=$(printf '29 2 2000\n' | "$prefix/bin/vendrel")
expected=' DIGITE DIA MES ANO:  DATA VALIDA: '
[[ $output == "$expected" ]] || { echo "installed vendrel wrote '$output'"; exit 1; }
if command -v man >/dev/null; then
  MANPATH=$prefix/share/man man --where vendrel | grep -qx "$prefix/share/man/man1/vendrel.1.gz" ||
    { echo "man does not find the installed page"; exit 1; }
fi
echo "installed and ran: $prefix/bin/vendrel"
