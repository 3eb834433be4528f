#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# debian_build.sh TARBALL: builds the release's source tarball as Debian
# builds a package: the tarball as the upstream one, a debian/ of dh with no
# overrides (this folder's, a test fixture: the project ships none),
# dpkg-buildpackage at parallel=4 (VENDREL_BUILD_JOBS, where set) with
# Debian's own flags, the project's tests run by dh_auto_test; then lintian
# over the source and binary packages, which must find no error or warning,
# and the package's files.
# Run as an ordinary user, with the fixture's Build-Depends, lintian and
# dpkg-dev installed.
set -euo pipefail
tarball=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$tarball" .tar.gz)
version=${name#vendrel-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$tarball" "$work/vendrel_$version.orig.tar.gz"
tar -xzf "$tarball" -C "$work"
tree=$work/vendrel-$version
cp -r "$here/debian" "$tree/debian"
rm "$tree/debian/changelog.in"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(date -R -d "@$(<"$tree/packaging/source-date-epoch")")/" \
  "$here/debian/changelog.in" >"$tree/debian/changelog"
# The project's own copyright file, in Debian's form already.
cp "$tree/packaging/copyright" "$tree/debian/copyright"

echo "dpkg-buildpackage in $tree"
(cd "$tree" && DEB_BUILD_OPTIONS=parallel=${VENDREL_BUILD_JOBS:-4} dpkg-buildpackage -us -uc) >"$work/build.log" 2>&1 ||
  { tail -n 80 "$work/build.log"; echo "dpkg-buildpackage failed"; exit 1; }
grep -E "tests passed|Total Test time" "$work/build.log"
grep -q "100% tests passed" "$work/build.log" || { echo "dh_auto_test ran no passing suite"; exit 1; }

changes=$(ls "$work"/vendrel_"$version"-1_*.changes)
# The fixture is no upload to Debian: it closes no bug asking for the package.
lintian --fail-on error,warning --display-info --suppress-tags initial-upload-closes-no-bugs "$changes" ||
  { echo "lintian finds faults"; exit 1; }

# The install's files, with Debian's copyright and changelog beside them;
# the upstream changelog is the one dh_installchangelogs names changelog.gz.
package=$(ls "$work"/vendrel_"$version"-1_*.deb)
files=$(dpkg-deb --contents "$package" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort | tr '\n' ' ')
expected='./usr/bin/vendrel ./usr/share/doc/vendrel/README.md.gz '
expected+='./usr/share/doc/vendrel/changelog.Debian.gz ./usr/share/doc/vendrel/changelog.gz '
expected+='./usr/share/doc/vendrel/copyright ./usr/share/man/man1/vendrel.1.gz '
[[ $files == "$expected" ]] || { echo "the package holds: $files; expected: $expected"; exit 1; }
dpkg-deb --fsys-tarfile "$package" | tar -xOf - ./usr/share/doc/vendrel/changelog.gz | gzip -d |
  cmp -s - "$tree/CHANGELOG.md" || { echo "changelog.gz is not CHANGELOG.md"; exit 1; }
echo "Debian $(cut -d. -f1 /etc/debian_version): the source tarball builds as a Debian package, lintian clean"
