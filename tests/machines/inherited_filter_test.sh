#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# inherited_filter_test.sh BUILD: the build's confinement and end-to-end
# tests once more under a seccomp filter that refuses nothing, inherited
# from the parent as a container's default profile, systemd-nspawn's or a
# build box's is: the kernel then takes no strict mode, and each test
# expects the filter in its place, the parent's filter counted. The filter
# is the tests' own helper's (refusing_parent --filter).
set -euo pipefail
build=$(cd "$1" && pwd)
parent=$build/tests/refusing_parent
[[ -x $parent ]] || { echo "no $parent: the build confines no run"; exit 1; }
seccomp=$("$parent" --filter -- /bin/sh -c 'grep "^Seccomp:" /proc/self/status')
[[ $seccomp == *2 ]] || { echo "the helper's filter was not inherited: $seccomp"; exit 1; }
"$parent" --filter -- "$(command -v ctest)" --test-dir "$build" --output-on-failure \
  --no-tests=error -j "$(nproc)" -R 'Confined|end_to_end'
