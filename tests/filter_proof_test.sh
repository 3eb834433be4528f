#!/usr/bin/env bash
# filter_proof_test.sh CLANG SOURCE GTEST_INCLUDE: the filter's compile-time
# proof (tests/platform/linux_filter_test.cpp) compiles under clang, within
# its default limit of constant-evaluation steps, for this machine and for
# every Linux target a toolchain file names, each with that target's own
# call numbers (GCC's limit is higher, so its builds alone would not tell).
set -euo pipefail
clang=$1 source=$2 gtest_include=$3
triples=("$(uname -m)-linux-gnu")
for toolchain in "$source"/cmake/*-linux-gnu*.cmake; do
  triple=$(basename "$toolchain" .cmake)
  [[ $triple == linux-gnu-cross ]] || triples+=("$triple")
done
fail=0
for triple in "${triples[@]}"; do
  if "$clang" --target="$triple" -std=c++20 -fsyntax-only -I"$source/src" \
       -isystem "$gtest_include" "$source/tests/platform/linux_filter_test.cpp"; then
    echo "$triple: proven"
  else
    echo "$triple: the proof does not compile"
    fail=1
  fi
done
exit $fail
