#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# The workflows whose programs run through a runner of their own, in a clone
# whose path holds a space, as a Debian 12 user has them: wasi under the Node
# of Debian's own archive (its nodejs package, 18.x), and windows under Wine.
# Where the machine's node is another one (NodeSource's 20.x, say), Debian's
# is unpacked beside it with dpkg -x and put first on PATH for this run
# alone; its externalized parts (node-acorn, node-cjs-module-lexer,
# node-undici) must be installed. Run from a clone:
# tests/machines/spaced_path_test.sh [WORKFLOW...] (wasi and windows where
# none is named), each timed as CI times a workflow. VENDREL_BUILD_JOBS,
# where set, is the jobs of each build and test run (the presets' else).
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
workflows=("$@")
((${#workflows[@]})) || workflows=(wasi windows)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A workflow's steps one by one, with the jobs given, else the workflow.
source "$source/tests/machines/workflow_steps.sh"
workflow() { workflow_steps "$1" "${VENDREL_BUILD_JOBS:-}"; }

node=
if [[ " ${workflows[*]} " == *" wasi "* ]]; then
  debian_version=$(apt-cache madison nodejs | awk -F' *[|] *' '$2 ~ /^18\./ && $3 ~ /debian/ {print $2; exit}')
  [[ -n $debian_version ]] || { echo "Debian's archive offers no nodejs 18 here"; exit 1; }
  if [[ $(dpkg-query -W -f='${Version}' nodejs 2>/dev/null) == "$debian_version" ]]; then
    node=$(command -v node)
  else
    (cd "$work" && apt-get download -q "nodejs=$debian_version" "libnode108=$debian_version" >/dev/null)
    for package in "$work"/*.deb; do
      dpkg -x "$package" "$work/node"
    done
    node=$work/bin/node
    mkdir -p "${node%/*}"
    printf '#!/bin/sh\nLD_LIBRARY_PATH="%s" exec "%s" "$@"\n' \
      "$(echo "$work"/node/usr/lib/*-linux-gnu)" "$work/node/usr/bin/node" >"$node"
    chmod +x "$node"
  fi
  echo "Node: $("$node" --version) ($node)"
  [[ $("$node" --version) == v18.* ]] || { echo "not Debian 12's Node 18"; exit 1; }
fi

clone="$work/a folder with spaces/vendrel"
mkdir -p "${clone%/*}"
git clone --quiet --no-hardlinks "$source" "$clone"
git -C "$clone" checkout --quiet --detach "$(git -C "$source" rev-parse HEAD)"
cd "$clone"
for preset in "${workflows[@]}"; do
  started=$SECONDS
  if [[ $preset == wasi ]]; then
    PATH=${node%/*}:$PATH workflow wasi
  else
    workflow "$preset"
  fi
  echo "workflow $preset: $((SECONDS - started)) s (in '$clone')"
done
