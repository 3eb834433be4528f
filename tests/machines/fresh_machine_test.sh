#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# The README's test command on the machine a newcomer has: in a private mount
# namespace, the optional test tools and the installed GoogleTest are hidden
# (GoogleTest's source in /usr/src/googletest stays), the commit checked out
# here is cloned into a folder whose path holds a space, and
# `cmake --workflow --preset default` is run there word for word. It must pass,
# with every hidden tool named in a skipped test and the unit tests run.
#
# The tools are hidden in a private mount namespace (own_namespace.sh).
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)

# Each hidden tool, as its skip names it.
tools=(
  "lintian|lintian (lintian)"
  "hardening-check|hardening-check (devscripts)"
  "valgrind|valgrind (valgrind)"
  "clang-format|clang-format (clang-format)"
  "clang-tidy|clang-tidy (clang-tidy)"
  "groff|groff (groff-base)"
  "dpkg-shlibdeps|dpkg-shlibdeps (dpkg-dev)"
  "dpkg-deb|dpkg-deb (dpkg)"
  "file|file (file)"
  "strace|strace (strace)"
  "reuse|reuse (reuse)"
  "aarch64-linux-gnu-g++|aarch64-linux-gnu-g++ (g++-aarch64-linux-gnu)"
)

source "$source/tests/own_namespace.sh"
[[ ${1:-} == --private ]] || in_private_mounts "hiding tools" --private

work=$(mktemp -d)
mounted=()
cleanup() {
  for path in "${mounted[@]}"; do
    umount "$path"
  done
  rm -rf "$work"
}
trap cleanup EXIT
: >"$work/nothing"
chmod 0644 "$work/nothing"
mkdir "$work/empty"

# A file is hidden under an empty one that nothing can execute, a folder
# under an empty one; both only in this mount namespace.
hide() {
  local path
  path=$(readlink -f "$1")
  if [[ -d $path ]]; then
    mount --bind "$work/empty" "$path"
  elif [[ -e $path ]]; then
    mount --bind "$work/nothing" "$path"
  else
    return 0
  fi
  mounted+=("$path")
}

for entry in "${tools[@]}"; do
  tool=${entry%%|*}
  for name in "$tool" "$tool"-{14..19}; do
    if found=$(command -v "$name"); then
      hide "$found"
    fi
  done
  ! command -v "$tool" >/dev/null || [[ ! -x $(command -v "$tool") ]] ||
    { echo "could not hide $tool"; exit 1; }
done
for path in /usr/include/gtest /usr/include/gmock /usr/lib/*/cmake/GTest \
            /usr/lib/*/libgtest* /usr/lib/*/libgmock* /usr/lib/*/pkgconfig/gtest* \
            /usr/lib/*/pkgconfig/gmock*; do
  [[ -e $path ]] && hide "$path"
done

clone="$work/a folder with spaces/vendrel"
mkdir -p "${clone%/*}"
git clone --quiet --no-hardlinks "$source" "$clone"
git -C "$clone" checkout --quiet --detach "$(git -C "$source" rev-parse HEAD)"

log=$work/workflow.log
status=0
(cd "$clone" && env -u VENDREL_REQUIRE_ALL_TOOLS cmake --workflow --preset default) >"$log" 2>&1 ||
  status=$?
closing=$(sed -n '/The following tests did not run:/,$p' "$log")
fail=0
if ((status != 0)); then
  tail -n 60 "$log"
  echo "the test command failed on the made-fresh machine (status $status)"
  fail=1
fi
for entry in "${tools[@]}"; do
  grep -qF -- "${entry#*|}" <<<"$closing" ||
    { echo "no skipped test names ${entry#*|}"; fail=1; }
done
grep -q 'Building GoogleTest from /usr/src/googletest' "$log" ||
  { echo "GoogleTest was not built from its source"; fail=1; }
unit_tests=$(grep -cE 'Test +#[0-9]+: [A-Za-z]+\.[A-Za-z_]+ \.+ +Passed' "$log" || true)
((unit_tests > 0)) || { echo "no unit test ran"; fail=1; }
printf '%s\n' "$closing"
echo "made-fresh machine, clone in '$clone': status $status, $unit_tests unit tests passed"
exit $fail
