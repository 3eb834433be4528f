# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# Sourced by the tests of a configure that must stop, naming what is missing.
# check NAME EXPECTED [ARGUMENT...]: configures $source into $work/NAME with
# $cmake and the arguments; the configure must fail, its error saying
# EXPECTED (its lines joined, as CMake wraps them). A check that does not
# hold shows the log and sets fail to 1.
fail=0
check() {
  local name=$1 expected=$2
  shift 2
  if "$cmake" -S "$source" -B "$work/$name" -DBUILD_TESTING=OFF "$@" >"$work/$name.log" 2>&1; then
    echo "$name: configured, where it should have stopped"
    fail=1
  elif ! tr -s ' \n' ' ' <"$work/$name.log" | grep -qF -- "$expected"; then
    cat "$work/$name.log"
    echo "$name: the error does not say: $expected"
    fail=1
  else
    echo "$name: stops, saying: $expected"
  fi
}
