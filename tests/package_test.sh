#!/usr/bin/env bash
# Builds the Debian package into a temporary folder and checks its metadata
# and contents.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
package=$work/vendrel_${version}_amd64.deb
[[ -f $package ]] || { echo "no package at $package"; ls "$work"; exit 1; }

dpkg-deb --info "$package"
dpkg-deb --contents "$package"
fail=0
for field in 'Package: vendrel' "Version: $version" 'Section: utils' 'Architecture: amd64' \
             'Depends: libc6' 'Maintainer: ' 'Description: '; do
  dpkg-deb --field "$package" | grep -q "^$field" || { echo "missing field: $field"; fail=1; }
done
for file in ./usr/bin/vendrel ./usr/share/man/man1/vendrel.1; do
  dpkg-deb --contents "$package" | grep -q " $file\$" || { echo "missing file: $file"; fail=1; }
done
exit $fail
