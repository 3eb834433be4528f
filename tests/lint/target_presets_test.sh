#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# target_presets_test.sh SOURCE CMAKE: the targets' presets are what the
# table of targets in cmake/targets.cmake makes of it, and every
# Linux cross toolchain file is a row of that table.
set -euo pipefail
source=$1 cmake=$2
made=$(mktemp)
trap 'rm -f "$made"' EXIT
"$cmake" -DPRESETS="$made" -P "$source/cmake/targets.cmake"
diff -u "$source/cmake/target-presets.json" "$made" || {
  echo "cmake/target-presets.json is not what the table makes; remake it with"
  echo "  cmake -DPRESETS=cmake/target-presets.json -P cmake/targets.cmake"
  exit 1
}
status=0
for toolchain in "$source"/cmake/*-linux-gnu*.cmake; do
  [[ $toolchain == */linux-gnu-cross.cmake ]] && continue
  grep -qF "\"\${sourceDir}/cmake/${toolchain##*/}\"" "$made" ||
    { echo "cmake/${toolchain##*/} is no row of the table of targets"; status=1; }
done
((status == 0)) && echo "the presets of $(grep -c '"name" : "target-' "$made") targets are the table's"
exit $status
