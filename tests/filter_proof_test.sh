#!/usr/bin/env bash
# filter_proof_test.sh CLANG SOURCE GTEST_INCLUDE TRIPLE: the filter's
# compile-time proof (tests/platform/linux_filter_test.cpp) compiles under
# clang, within its default limit of constant-evaluation steps, for the
# target the build is for, with that target's own call numbers and the
# headers of its compiler (GCC's limit is higher, so its builds alone would
# not tell). Each Linux target's build runs it for its own triple.
set -euo pipefail
clang=$1 source=$2 gtest_include=$3
triple=$4
"$clang" --target="$triple" -std=c++20 -fsyntax-only -I"$source/src" -isystem "$gtest_include" \
  "$source/tests/platform/linux_filter_test.cpp"
echo "$triple: proven"
