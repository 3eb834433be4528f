#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# missing_compiler_test.sh SOURCE CMAKE TOOLCHAIN COMPILER_TRIPLE FLAGS PACKAGE:
# configuring a target that another triple's compiler builds with flags
# (mipsn32el: mips64el-linux-gnuabi64-g++ -mabi=n32) stops with an error that
# names what is missing and the package that brings it, both where the
# compiler is there without its libraries for the flags (its multilib) and
# where the compiler is missing. Each such target's build runs it for its
# own toolchain file, whose compiler it has.
#
# What is missing is hidden in a private mount namespace (own_namespace.sh).
set -euo pipefail
source "$(dirname "$0")/../own_namespace.sh"
[[ ${7:-} == --private ]] || in_private_mounts "hiding a compiler" "$@" --private
source=$1 cmake=$2 toolchain=$3 triple=$4 flags=$5 package=$6
compiler=$(command -v "$triple-g++")
read -r -a flag_words <<<"$flags"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"
source "$(dirname "$0")/configure_stops.sh"

# The flags' C and C++ libraries taken away, where the compiler finds them,
# the compiler left.
for library in libstdc++.so crt1.o; do
  found=$("$compiler" "${flag_words[@]}" -print-file-name="$library")
  mount --bind "$work/empty" "$(dirname "$found")"
done
check no-multilib "$triple-g++ has no C and C++ libraries for $flags: $package brings them" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain"

# The compiler taken away too (a file that cannot run in its place).
mount --bind /dev/null "$compiler"
check no-compiler "there is no $triple-g++: $package brings it" -DCMAKE_TOOLCHAIN_FILE="$toolchain"
exit $fail
