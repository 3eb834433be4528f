#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# A tool the tests need and the machine lacks. For each set of package tools
# made missing (their cache entries name files that are not there), a scratch
# configure must name each of them with its package, and register the package
# test all the same, which must then report itself skipped naming each of them.
# What else the machine lacks may be named too: only the made-missing tools
# are looked for. With VENDREL_REQUIRE_ALL_TOOLS on, the same configure must
# fail and name them.
set -euo pipefail
source=$1
cmake=$2
ctest=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each set: cache variables, then what the skip must say of them.
sets=(
  "LINTIAN|lintian (lintian)"
  "LINTIAN HARDENING_CHECK|lintian (lintian)|hardening-check (devscripts)"
  "DPKG_SHLIBDEPS LINTIAN|dpkg-shlibdeps (dpkg-dev)|lintian (lintian)"
)

fail() {
  [[ -n ${2:-} ]] && cat "$2"
  echo "$1"
  exit 1
}

# The text, to be matched literally inside an extended regular expression.
literal() { sed 's/[][().*^$\\+?{}|]/\\&/g' <<<"$1"; }

for set in "${sets[@]}"; do
  IFS='|' read -r -a said <<<"$set"
  read -r -a variables <<<"${said[0]}"
  said=("${said[@]:1}")
  echo "made missing: ${variables[*]}"
  build=$work/build-${#said[@]}-${variables[0]}
  missing=(-DVENDREL_MEMCHECK=OFF)
  for variable in "${variables[@]}"; do
    missing+=("-D$variable=$work/no/$variable")
  done

  env -u VENDREL_REQUIRE_ALL_TOOLS "$cmake" -S "$source" -B "$build" "${missing[@]}" \
    >"$build.configure.log" 2>&1 || fail "configure failed" "$build.configure.log"
  # The package test alone: package_depends, which '^package' would match
  # too, builds every package.
  (cd "$build" && "$ctest" -R '^package(:|$)' --no-tests=error) >"$build.ctest.log" 2>&1 ||
    fail "the package test did not pass as skipped" "$build.ctest.log"
  cat "$build.ctest.log"
  # The progress line says Skipped, and so do the closing lines, each with
  # the reason in the test's name.
  grep -qE '^[[:space:]]*[0-9]+ - package: missing .* \(Skipped\)$' "$build.ctest.log" ||
    fail "the closing lines do not list the package test as skipped"
  for tool in "${said[@]}"; do
    grep -qF "$tool" "$build.configure.log" ||
      fail "the configure step does not name $tool" "$build.configure.log"
    grep -qE "Test +#[0-9]+: package: missing .*$(literal "$tool").*Skipped" "$build.ctest.log" ||
      fail "the package test is not reported as skipped for want of $tool"
  done

  if env -u VENDREL_REQUIRE_ALL_TOOLS "$cmake" -S "$source" -B "$build-required" "${missing[@]}" \
    -DVENDREL_REQUIRE_ALL_TOOLS=ON >"$build.required.log" 2>&1; then
    fail "the configure step passed with VENDREL_REQUIRE_ALL_TOOLS on" "$build.required.log"
  fi
  for tool in "${said[@]}"; do
    grep -qF "$tool" "$build.required.log" ||
      fail "the failed configure does not name $tool" "$build.required.log"
  done
done
echo "skipped naming each missing tool, and refused when every tool is required"
