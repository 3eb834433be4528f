#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# package_depends_test.sh BUILD: the Debian package states what it needs
# whether or not dpkg-shlibdeps is there to find it: made once as it is, once
# with dpkg-shlibdeps hidden in a private mount namespace (own_namespace.sh),
# both must depend on the same libc6.
set -euo pipefail
build=$1
if [[ ${2:-} != --private ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/with" >/dev/null
  with=$(dpkg-deb -f "$work"/with/*.deb Depends)
  source "$(dirname "$0")/../own_namespace.sh"
  without=$(in_private_mounts "hiding dpkg-shlibdeps" "$build" --private "$work") ||
    { status=$? && echo "$without" && exit $status; }
  echo "with dpkg-shlibdeps: Depends: $with; without: Depends: $without"
  [[ -n $with && $without == "$with" ]]
  exit
fi
work=$3
: >"$work/nothing"
mount --bind "$work/nothing" "$(command -v dpkg-shlibdeps)"
! dpkg-shlibdeps --version >/dev/null 2>&1 || { echo "could not hide dpkg-shlibdeps" >&2; exit 1; }
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/without" >/dev/null
dpkg-deb -f "$work"/without/*.deb Depends
