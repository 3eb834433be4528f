#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# install_test.sh BUILD BINDIR MANDIR DOCDIR: installs the build into a
# scratch root with DESTDIR, as a distribution's packaging does, and runs the
# installed program. The folders are the build's own, as configured (a
# distribution's layout, or a store's absolute paths): with DESTDIR nothing
# is written outside the scratch root, wherever they point. The root is in
# the build folder, since the program is run from there and TMPDIR may be
# mounted noexec.
set -euo pipefail
build=$1
bindir=$2
mandir=$3
docdir=$4
root=$(mktemp -d "$build/install-test.XXXXXX")
trap 'rm -rf "$root"' EXIT

DESTDIR=$root cmake --install "$build" >/dev/null
# Exactly these: Debian's forms of the copyright and changelog are the .deb's
# alone, the licence the .rpm's, and a distribution's own packaging lists
# just what it expects.
installed=$(cd "$root" && find . -type f -printf '/%P\n' | LC_ALL=C sort | tr '\n' ' ')
expected=$(printf '%s\n' "$bindir/vendrel" "$docdir/CHANGELOG.md" "$docdir/README.md" \
  "$mandir/man1/vendrel.1.gz" | LC_ALL=C sort | tr '\n' ' ')
[[ $installed == "$expected" ]] || { echo "installed: $installed; expected: $expected"; exit 1; }
output=$(printf '29 2 2000\n' | "$root$bindir/vendrel")
expected=' DIGITE DIA MES ANO:  DATA VALIDA: '
[[ $output == "$expected" ]] || { echo "installed vendrel wrote '$output'"; exit 1; }
if command -v man >/dev/null; then
  MANPATH=$root$mandir man --where vendrel | grep -qxF "$root$mandir/man1/vendrel.1.gz" ||
    { echo "man does not find the installed page"; exit 1; }
fi
echo "installed and ran: $root$bindir/vendrel"
