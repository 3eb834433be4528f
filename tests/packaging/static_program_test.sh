#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# static_program_test.sh READELF PROGRAM musl|glibc: the program has no
# interpreter nor needed library, is position-independent where its C library
# starts one (musl everywhere), binds its relocations at start-up, and links
# the C library named: glibc's start files leave their ABI note and its
# start-up reads GLIBC_TUNABLES, and a program on musl has neither.
set -euo pipefail
readelf=$1 program=$2 library=$3
fail() {
  echo "$program: $*"
  exit 1
}
headers=$("$readelf" -lW "$program")
dynamic=$("$readelf" -dW "$program")
! grep -q INTERP <<<"$headers" || fail "asks for an interpreter"
! grep -q NEEDED <<<"$dynamic" || fail "needs a shared library"
grep -q GNU_RELRO <<<"$headers" || fail "has no read-only relocations"
if [[ $library == musl ]]; then
  grep -q 'Type: *DYN\|DYN (' <<<"$headers" || fail "is not position-independent"
  grep -q 'FLAGS.*NOW\|BIND_NOW' <<<"$dynamic" || fail "does not bind its relocations at start-up"
  ! "$readelf" -nW "$program" | grep -q NT_GNU_ABI_TAG || fail "carries glibc's ABI note"
  ! grep -q GLIBC_TUNABLES "$program" || fail "holds glibc's start-up"
else
  "$readelf" -nW "$program" | grep -q NT_GNU_ABI_TAG || fail "does not carry glibc's ABI note"
fi
echo "$program: static, on $library"
