#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# unsupported_flag_test.sh SOURCE CMAKE CXX SCRATCH: a flag the compiler
# only warns about is not taken for supported. A compiler that warns of the
# stack protector, as GCC does for targets without one (hppa, alpha), and
# fails on that warning under -Werror, stands in for CXX in a scratch
# configure: no compile command may carry the flag, while the others are
# still taken. The stand-in is made in SCRATCH, a folder of the build's,
# since TMPDIR may be mounted noexec.
set -euo pipefail
source=$1 cmake=$2 cxx=$3 scratch=$4
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/unsupported-flag.XXXXXX")
trap 'rm -rf "$work"' EXIT
cat >"$work/c++" <<WRAPPER
#!/bin/sh
warned= strict=
for word in "\$@"; do
  case \$word in
    -fstack-protector*) warned=yes ;;
    -Werror) strict=yes ;;
  esac
done
if [ -n "\$warned" ]; then
  echo "cc1plus: warning: '-fstack-protector' not supported for this target" >&2
  [ -z "\$strict" ] || { echo "cc1plus: all warnings being treated as errors" >&2; exit 1; }
fi
exec "$cxx" "\$@"
WRAPPER
chmod +x "$work/c++"
"$cmake" -S "$source" -B "$work/build" -DCMAKE_CXX_COMPILER="$work/c++" -DBUILD_TESTING=OFF \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; echo "configure failed"; exit 1; }
commands=$work/build/compile_commands.json
if grep -q -- -fstack-protector "$commands"; then
  echo "-fstack-protector-strong taken, though the compiler only warns of it"
  exit 1
fi
grep -q -- -fno-rtti "$commands" || { echo "no flag taken at all"; exit 1; }
echo "a flag the compiler warns of is left out, the others taken"
