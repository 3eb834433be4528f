#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# inherited_filter_test.sh BUILD: the build's whole ctest once more in each
# of the surroundings the build farms give it that a plain run does not:
# - under eatmydata, as sbuild and pbuilder run a build: a preload in
#   ctest's own process, which no test nor run may inherit;
# - under five nested seccomp filters that refuse nothing, inherited from the
#   parent as systemd-nspawn leaves them (Arch's devtools, Fedora's mock) and
#   as a container's default profile does: the kernel then takes no strict
#   mode, and each test expects what the probe of these surroundings finds.
# The filters are the tests' own helper's (refusing_parent --filter).
set -euo pipefail
build=$(cd "$1" && pwd)
parent=$build/tests/refusing_parent
[[ -x $parent ]] || { echo "no $parent: the build confines no run"; exit 1; }
ctest=("$(command -v ctest)" --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)")

if command -v eatmydata >/dev/null; then
  echo "== the whole ctest under eatmydata"
  eatmydata "${ctest[@]}"
elif [[ ${VENDREL_REQUIRE_ALL_TOOLS:-} == ON ]]; then
  echo "eatmydata (eatmydata) is missing"
  exit 1
else
  echo "skipped: the run under eatmydata: missing eatmydata (eatmydata)"
fi

nested=()
for _ in 1 2 3 4 5; do
  nested+=("$parent" --filter --)
done
filters=$("${nested[@]}" /bin/sh -c 'grep "^Seccomp_filters:" /proc/self/status')
[[ $filters == *5 ]] || { echo "the helper's five filters were not inherited: $filters"; exit 1; }
echo "== the whole ctest under five inherited filters"
"${nested[@]}" "${ctest[@]}"
