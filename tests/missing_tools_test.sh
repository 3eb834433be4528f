#!/usr/bin/env bash
# A tool the tests need and the machine lacks: a scratch configure in which
# lintian is made missing (its cache entry names a file that is not there)
# must still register the package test, which then reports itself skipped and
# names lintian and its package; with VENDREL_REQUIRE_ALL_TOOLS on, the same
# configure must fail and name them.
set -euo pipefail
source=$1
cmake=$2
ctest=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

missing=(-DLINTIAN="$work/no/lintian" -DVENDREL_MEMCHECK=OFF)
env -u VENDREL_REQUIRE_ALL_TOOLS "$cmake" -S "$source" -B "$work/build" "${missing[@]}" \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; echo "configure failed"; exit 1; }
grep -q 'lintian (lintian)' "$work/configure.log" ||
  { cat "$work/configure.log"; echo "the configure step does not name lintian"; exit 1; }

(cd "$work/build" && "$ctest" -R '^package' --no-tests=error) >"$work/ctest.log" 2>&1 ||
  { cat "$work/ctest.log"; echo "the package test did not pass as skipped"; exit 1; }
cat "$work/ctest.log"
grep -q 'package: missing lintian (lintian) .*Skipped' "$work/ctest.log" ||
  { echo "the package test is not reported as skipped for want of lintian"; exit 1; }

if "$cmake" -S "$source" -B "$work/required" "${missing[@]}" -DVENDREL_REQUIRE_ALL_TOOLS=ON \
  >"$work/required.log" 2>&1; then
  cat "$work/required.log"
  echo "the configure step passed with VENDREL_REQUIRE_ALL_TOOLS on and lintian missing"
  exit 1
fi
grep -q 'lintian (lintian)' "$work/required.log" ||
  { cat "$work/required.log"; echo "the failed configure does not name lintian"; exit 1; }
echo "skipped without lintian, and refused when every tool is required"
