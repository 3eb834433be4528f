#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# documents_test.sh SOURCE CMAKE: the documents agree with the table of
# targets (cmake/targets.cmake) and with each other. The Platforms
# table (doc/platforms.md) has a row for each workflow of a target and no
# other; the contributors' apt lines (CONTRIBUTING.md's Set up) bring each
# Linux target's compiler, on the releases that test it, and no compiler of
# a target the table lacks; the contributors' map of the code names every
# file of src/; every relative link in the documents leads to a file. Each
# fault is named.
set -euo pipefail
source=$1
cmake=$2
fail=0
platforms=$source/doc/platforms.md
contributing=$source/CONTRIBUTING.md
targets=$("$cmake" -DTARGETS=ON -P "$source/cmake/targets.cmake")

# The workflows: every Linux target's, and those of the hand-written targets.
expected=$({ awk '{ print $1 }' <<<"$targets"; printf '%s\n' windows wasi libcxx; } | LC_ALL=C sort)
documented=$(sed -n 's/^|.*| `cmake --workflow --preset \([^`]*\)` |$/\1/p' "$platforms" | LC_ALL=C sort)
while read -r workflow; do
  echo "doc/platforms.md has no row for the target of the workflow $workflow"
  fail=1
done < <(LC_ALL=C comm -23 <(echo "$expected") <(echo "$documented") | grep .)
while read -r workflow; do
  echo "doc/platforms.md has a row for $workflow, which is no target of the table"
  fail=1
done < <(LC_ALL=C comm -13 <(echo "$expected") <(echo "$documented") | grep .)

# The apt lines of the contributors' set-up, each with its release (any, 12
# or 13), as tests/machines/fresh_debian_test.sh reads them.
apt_lines=$(sed -n '/^## Set up$/,/^## /p' "$contributing" | awk '
  /^    sudo / { print (release == "" ? "any" : release) "|" $0; release = ""; next }
  /^[^ ]/ { release = ""; if ($0 ~ /Debian 12 also/) release = 12; if ($0 ~ /Debian 13 also/) release = 13 }')
brought_on() {  # the packages the lines for release $1 (or any) install
  awk -F'|' -v release="$1" '$1 == "any" || $1 == release { print $2 }' <<<"$apt_lines" | tr ' ' '\n'
}
while read -r workflow package tested_on; do
  [[ $package == - ]] && continue
  for release in ${tested_on//,/ }; do
    brought_on "$release" | grep -qxF "$package" ||
      { echo "CONTRIBUTING.md's set-up does not bring $package (the $workflow target) on Debian $release"; fail=1; }
  done
done <<<"$targets"
while read -r package; do
  awk '{ print $2 }' <<<"$targets" | grep -qxF "$package" ||
    { echo "CONTRIBUTING.md's set-up brings $package, the compiler of no target of the table"; fail=1; }
done < <({ brought_on 12; brought_on 13; } | grep -E '^g\+\+-.*-linux-gnu' | LC_ALL=C sort -u)

# The contributors' map of the code names every file of src/, by its path
# or by its name.
map=$(sed -n '/^## The map$/,/^## /p' "$contributing")
while read -r file; do
  grep -qF -e "\`src/$file\`" -e "\`${file##*/}\`" <<<"$map" ||
    { echo "CONTRIBUTING.md's map does not name src/$file"; fail=1; }
done < <(cd "$source/src" && find . -type f -name '*.[ch]pp' | sed 's|^\./||' | LC_ALL=C sort)

# Every relative link of the documents leads to a file.
for document in "$source"/*.md "$source"/doc/*.md "$source"/bench/*.md; do
  folder=$(dirname "$document")
  while read -r link; do
    target=${link%%#*}
    [[ -z $target || -e $folder/$target ]] ||
      { echo "${document#"$source"/} links to $link, which is not there"; fail=1; }
  done < <(grep -o '](\([^)]*\))' "$document" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*://' || true)
done
((fail == 0)) && echo "the documents agree with the table of targets, the map names every file of src/, and every link leads to a file"
exit $fail
