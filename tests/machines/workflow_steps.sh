# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# Sourced from a source folder's root (CI, and the machines' tests):
# workflow_steps NAME [JOBS] runs a workflow of the presets as a contributor
# types it, `cmake --workflow --preset NAME`, given no jobs or the presets'
# 4 or more; else its steps one by one, each build and test run with JOBS
# (a scheduler's share of the cores, where it has fewer).
workflow_steps() {
  if [[ -z ${2:-} ]] || (($2 >= 4)); then
    cmake --workflow --preset "$1"
    return
  fi
  local steps type name
  steps=$(python3 - "$1" <<'PYTHON'
import json, os, sys

def presets(path):
    with open(path, encoding="utf-8") as given:
        document = json.load(given)
    for included in document.get("include", []):
        yield from presets(os.path.join(os.path.dirname(path), included))
    yield document

for document in presets("CMakePresets.json"):
    for found in document.get("workflowPresets", []):
        if found["name"] == sys.argv[1]:
            for step in found["steps"]:
                print(step["type"], step["name"])
PYTHON
  ) || return
  [[ -n $steps ]] || { echo "the presets name no workflow $1"; return 1; }
  while read -r type name; do
    case $type in
      configure) cmake --preset "$name" ;;
      build) cmake --build --preset "$name" --parallel "$2" ;;
      test) ctest --preset "$name" --parallel "$2" ;;
      *) echo "a workflow step of an unknown kind: $type" && false ;;
    esac || return
  done <<<"$steps"
}
