#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# filter_proof_test.sh CLANG SOURCE GTEST_INCLUDE TRIPLE [COMPILER_TRIPLE
# COMPILER_PACKAGE]: the filter's
# compile-time proof (tests/unit/platform/linux_filter_test.cpp) compiles under
# clang, within its default limit of constant-evaluation steps, for the
# target the build is for, with that target's own call numbers and the
# headers of its compiler (GCC's limit is higher, so its builds alone would
# not tell). Each Linux target's build runs it for its own triple.
#
# A clang without that target (hppa, alpha, sh4; loong64 before clang 16)
# skips it, saying so (status 77), even where every tool is required: no
# package brings the target. A clang that has the target but finds no C
# library headers for it skips too, naming them, or fails where every tool
# is required (VENDREL_REQUIRE_ALL_TOOLS). A target that another triple's
# compiler builds (MIPS n32: the n64 compiler's multilib) names that triple,
# under whose folder its headers are, and the package that brings them.
set -euo pipefail
clang=$1 source=$2 gtest_include=$3
triple=$4
compiler_triple=${5:-$triple}
compiler_package=${6:-g++-${triple//_/-}}
if ! "$clang" --target="$triple" -fsyntax-only -x c++ /dev/null 2>"${TMPDIR:-/tmp}/probe.$$"; then
  reason=$(head -n 1 "${TMPDIR:-/tmp}/probe.$$")
  rm -f "${TMPDIR:-/tmp}/probe.$$"
  echo "skipped: $clang cannot compile for $triple: $reason"
  exit 77
fi
rm -f "${TMPDIR:-/tmp}/probe.$$"
# Where clang takes another installed cross GCC's headers for a triple it
# spells its own way (mips64el's for mipsisa64r6el, whose C library's stubs
# they lack), the target's own, where its cross compiler put them, go
# first.
finds_headers() {
  printf '#include <sys/syscall.h>\n#include <cstdlib>\n' |
    "$clang" --target="$triple" "$@" -fsyntax-only -x c++ - >/dev/null 2>&1
}
own_headers=()
if ! finds_headers && [[ -d /usr/$compiler_triple/include ]]; then
  own_headers=(-isystem "/usr/$compiler_triple/include")
fi
if ! finds_headers "${own_headers[@]}"; then
  echo "skipped: $clang finds no C library headers for $triple (its cross C library's" \
    "development package, as $compiler_package brings it)"
  case ${VENDREL_REQUIRE_ALL_TOOLS:-} in ON | on | 1 | TRUE | true | YES | yes) exit 1 ;; esac
  exit 77
fi
"$clang" --target="$triple" "${own_headers[@]}" -std=c++20 -fsyntax-only -I"$source/src" \
  -isystem "$gtest_include" \
  "$source/tests/unit/platform/linux_filter_test.cpp"
echo "$triple: proven"
