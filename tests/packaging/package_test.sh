#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# package_test.sh BUILD VERSION ARCHITECTURE [NOT_DEBIAN]: builds the Debian
# package three times into temporary folders, each under another umask,
# checks that they are the same bytes with every folder 0755, then checks
# the package's metadata and contents, that lintian finds nothing at warning
# level or above, and that the program is hardened. Skipped (77) where the
# build's install layout is not Debian's (NOT_DEBIAN names its folders).
set -euo pipefail
build=$1
version=$2
architecture=$3  # Debian's name for the architecture the build targets
not_debian=${4:-}  # the install folders that are not Debian's, if any
if [[ -n $not_debian ]]; then
  echo "skipped: the build installs in a layout that is not Debian's:$not_debian;" \
    "a Debian package is checked only of Debian's layout"
  exit 77
fi
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

lintian=${LINTIAN:-lintian}
hardening_check=${HARDENING_CHECK:-hardening-check}

# The time every file in the package carries; a release build takes the last
# commit's, and a source tree outside git any fixed time (this one is
# 2026-12-25 00:00 UTC): the two builds compared below need only agree.
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 1798156800)
fi
export SOURCE_DATE_EPOCH

# Under Debian 12's umask, an ordinary user's on Debian 13, and a private
# one: the same bytes each time.
for umask in 0022 0002 0077; do
  (umask $umask && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/$umask" >/dev/null 2>&1)
done
package=$work/0022/vendrel_${version}_${architecture}.deb
[[ -f $package ]] || { echo "no package at $package"; ls "$work/0022"; exit 1; }
for umask in 0002 0077; do
  cmp "$package" "$work/$umask/vendrel_${version}_${architecture}.deb" ||
    { echo "the builds under umask 0022 and $umask differ"; exit 1; }
done

# A packager's plain build sets no SOURCE_DATE_EPOCH: the package then
# carries the source's own time, the one its tarball holds, else its last
# commit's, and is the same bytes as a build given that time.
own_time=
if [[ -f $source/packaging/source-date-epoch ]]; then
  own_time=$(<"$source/packaging/source-date-epoch")
else
  own_time=$(git -C "$source" log -1 --format=%ct 2>/dev/null || true)
fi
if [[ -n $own_time ]]; then
  (SOURCE_DATE_EPOCH=$own_time cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/given" >/dev/null 2>&1)
  (unset SOURCE_DATE_EPOCH && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/own" >/dev/null 2>&1)
  cmp "$work/given/vendrel_${version}_${architecture}.deb" "$work/own/vendrel_${version}_${architecture}.deb" ||
    { echo "the build without SOURCE_DATE_EPOCH is not at the source's time, $own_time"; exit 1; }
else
  echo "the source holds no time of its own (no packaging/source-date-epoch, no git commit):" \
    "a build without SOURCE_DATE_EPOCH is not compared"
fi

dpkg-deb --info "$package"
# Each listing is read whole before it is searched: a search that stopped at
# the first match would cut dpkg-deb's pipe and make it fail.
fields=$(dpkg-deb --field "$package")
contents=$(dpkg-deb --contents "$package")
printf '%s\n' "$contents"
fail=0
for field in 'Package: vendrel' "Version: $version" 'Section: utils' "Architecture: $architecture" \
             'Depends: libc6' 'Maintainer: ' 'Description: '; do
  grep -q "^$field" <<<"$fields" || { echo "missing field: $field"; fail=1; }
done
for file in ./usr/bin/vendrel ./usr/share/man/man1/vendrel.1.gz \
            ./usr/share/doc/vendrel/copyright ./usr/share/doc/vendrel/changelog.gz; do
  grep -q " $file\$" <<<"$contents" || { echo "missing file: $file"; fail=1; }
done

# Every folder can be entered by anyone, whoever built the package.
while read -r mode _ _ _ _ path; do
  if [[ $mode == d* && $mode != drwxr-xr-x ]]; then
    echo "folder $path is $mode"
    fail=1
  fi
done <<<"$contents"

"$lintian" --fail-on error,warning "$package" || { echo "lintian found faults"; fail=1; }

# Position-independent, stack-protected, with read-only relocations bound at
# start-up. A program that hands libc no buffer of a size known at compile
# time has nothing to fortify, so that check and those for features the
# toolchain lacks are not asked for. Branch protection (BTI and PAC) is
# AArch64's: a newer hardening-check asks it of every architecture, an older
# one knows no such check.
not_asked=(--nofortify --nocfprotection)
checks=$("$hardening_check" --help 2>&1 || true)
if [[ $architecture != arm64 && $checks == *--nobranchprotection* ]]; then
  not_asked+=(--nobranchprotection)
fi
dpkg-deb --extract "$package" "$work/tree"
"$hardening_check" "${not_asked[@]}" "$work/tree/usr/bin/vendrel" ||
  { echo "not hardened"; fail=1; }
exit $fail
