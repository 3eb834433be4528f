#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed program.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/vendrel share/man/man1/vendrel.1.gz share/doc/vendrel/copyright \
            share/doc/vendrel/changelog.gz; do
  [[ -f $prefix/$file ]] || { echo "not installed: $file"; exit 1; }
done
output=$(printf '29 2 2000\n' | "$prefix/bin/vendrel")
expected=' DIGITE DIA MES ANO:  DATA VALIDA: '
[[ $output == "$expected" ]] || { echo "installed vendrel wrote '$output'"; exit 1; }
if command -v man >/dev/null; then
  MANPATH=$prefix/share/man man --where vendrel | grep -qx "$prefix/share/man/man1/vendrel.1.gz" ||
    { echo "man does not find the installed page"; exit 1; }
fi
echo "installed and ran: $prefix/bin/vendrel"
