#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# missing_musl_test.sh SOURCE CMAKE [native|cross]: on a machine without musl
# (its folders taken away in a private mount namespace), configuring the
# static build stops with an error that names musl-dev and the command that
# installs it, rather than linking glibc instead; for a cross target (arm64,
# whose compiler g++-aarch64-linux-gnu brings), the error names
# dpkg --add-architecture too.
#
# musl is hidden in a private mount namespace (own_namespace.sh), where a
# machine without musl has nothing to hide.
set -euo pipefail
source "$(dirname "$0")/../own_namespace.sh"
[[ ${4:-} == --private ]] || in_private_mounts "hiding musl" "$1" "$2" "${3:-native}" --private
source=$1 cmake=$2 target=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"
shopt -s nullglob
for folder in /usr/lib/*-linux-musl* /usr/include/*-linux-musl*; do
  mount --bind "$work/empty" "$folder"
done

source "$(dirname "$0")/configure_stops.sh"
if [[ $target == native ]]; then
  native=$(dpkg --print-architecture)
  check native "musl-dev:$native brings" -DVENDREL_STATIC=ON
  check native-command "apt-get install musl-dev:$native" -DVENDREL_STATIC=ON
else
  # Configuring runs nothing under the emulator the toolchain file looks for;
  # one that does nothing stands in where qemu-user is missing.
  if ! command -v qemu-aarch64 >/dev/null; then
    mkdir "$work/bin"
    printf '#!/bin/sh\nexit 0\n' >"$work/bin/qemu-aarch64"
    chmod +x "$work/bin/qemu-aarch64"
    export PATH=$work/bin:$PATH
  fi
  check cross "dpkg --add-architecture arm64 && apt-get update && apt-get install musl-dev:arm64" \
    -DVENDREL_STATIC=ON -DCMAKE_TOOLCHAIN_FILE="$source/cmake/aarch64-linux-gnu.cmake"
fi
exit $fail
