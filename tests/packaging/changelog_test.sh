#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# changelog_test.sh SOURCE CMAKE: CHANGELOG.md's converter, on a small
# changelog, gives the Debian and the RPM changelog exactly: every dated
# release an entry, older ones of the same day a minute earlier, and what
# stands under no release (an Unreleased section) in neither.
set -euo pipefail
source=$1 cmake=$2
fixture=$source/tests/packaging/changelog
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
for format in debian rpm; do
  "$cmake" -DINPUT="$fixture/CHANGELOG.md" -DOUTPUT="$work/$format" -DFORMAT="$format" \
    -DMAINTAINER="A Maintainer <a@example.org>" -P "$source/packaging/debian-changelog.cmake"
  diff -u "$fixture/changelog.$format" "$work/$format" || { echo "the $format changelog differs"; fail=1; }
done
exit $fail
