#!/usr/bin/env bash
# missing_musl_test.sh SOURCE CMAKE: on a machine without musl (its folders
# taken away in a private mount namespace), configuring the static build
# stops with an error that names musl-dev and the command that installs it,
# rather than linking glibc instead; the same for a cross target, whose
# error names dpkg --add-architecture too.
#
# Needs root and unshare (util-linux); without them it reports itself skipped
# (status 77), or fails where every tool is required (VENDREL_REQUIRE_ALL_TOOLS).
set -euo pipefail
source=$1 cmake=$2

if [[ ${3:-} != --hidden ]]; then
  if [[ $EUID -ne 0 ]] || ! command -v unshare >/dev/null; then
    echo "skipped: hiding musl needs root and unshare (util-linux)"
    case ${VENDREL_REQUIRE_ALL_TOOLS:-} in ON | on | 1 | TRUE | true | YES | yes) exit 1 ;; esac
    exit 77
  fi
  exec unshare --mount --propagation private "$0" "$source" "$cmake" --hidden
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"
for folder in /usr/lib/*-linux-musl* /usr/include/*-linux-musl*; do
  mount --bind "$work/empty" "$folder"
done

fail=0
# A build, the message its configure must give, and the toolchain if any.
check() {
  local name=$1 expected=$2
  shift 2
  if "$cmake" -S "$source" -B "$work/$name" -DVENDREL_STATIC=ON -DVENDREL_TESTS=OFF "$@" \
       >"$work/$name.log" 2>&1; then
    echo "$name: configured without musl"
    fail=1
  elif ! tr -s ' \n' ' ' <"$work/$name.log" | grep -qF -- "$expected"; then
    cat "$work/$name.log"
    echo "$name: the error does not say: $expected"
    fail=1
  else
    echo "$name: stops, saying: $expected"
  fi
}
native=$(dpkg --print-architecture)
check native "musl-dev:$native brings"
check native-command "apt-get install musl-dev:$native"
check cross "dpkg --add-architecture arm64 && apt-get update && apt-get install musl-dev:arm64" \
  -DCMAKE_TOOLCHAIN_FILE="$source/cmake/aarch64-linux-gnu.cmake"
exit $fail
