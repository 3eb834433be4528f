#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# needed_libraries_test.sh READELF PROGRAM LIBRARY...: the program's dynamic
# section asks for exactly the libraries given, in that order.
set -euo pipefail
readelf=$1 program=$2
shift 2
needed=$("$readelf" -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | tr '\n' ' ')
[[ $needed == "$* " ]] || { echo "$program needs: $needed; expected: $*"; exit 1; }
echo "$program needs: $needed"
