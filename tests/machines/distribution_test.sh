#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# distribution_test.sh VERSION [SUMS]: the release's source tarball, made from the
# commit checked out here, built unpatched as the distributions build it,
# with their own flags written out, each with the project's tests run and
# the install giving exactly the files their packaging lists:
#   - an RPM from a plain spec (tests/machines/distribution/vendrel.spec) with
#     Fedora's %optflags, -flto and the C++ library's checks among them;
#   - Arch's flags, CMAKE_BUILD_TYPE=None, and an install into the package's
#     folder as a PKGBUILD makes it;
#   - Debian's noopt flags (-O0);
#   - Debian 12's clang with Debian's flags, in a layout of a packager's own
#     and then a store's absolute folders;
#   - a compiler that fortifies by itself;
#   - a plain configure, which must be optimised and honour BUILD_TESTING.
# Debian's own build, dpkg-buildpackage in a Debian made from nothing, is
# tests/machines/distribution/debian_build.sh, which
# tests/machines/fresh_debian_test.sh runs.
# Given SUMS, the tarball's SHA-256 is written there once all of it passed,
# so that the release's test need not run the same bytes' tests again. Each
# build and test run takes VENDREL_BUILD_JOBS jobs where that is set, else 4.
set -euo pipefail
version=$1
jobs=${VENDREL_BUILD_JOBS:-4}
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  [[ -z ${2:-} ]] || tail -n 60 "$2"
  echo "$1"
  exit 1
}
for tool in rpmbuild:rpm cmake:cmake ctest:cmake clang++:clang dpkg-buildflags:dpkg-dev; do
  command -v "${tool%%:*}" >/dev/null || fail "${tool%%:*} (${tool#*:}) is missing"
done

tarball=$work/vendrel-$version.tar.gz
"$source/packaging/source-tarball" "$version" "$tarball"
tree() {
  mkdir -p "$work/$1"
  tar -xzf "$tarball" -C "$work/$1"
  echo "$work/$1/vendrel-$version"
}
# The files of an install into a folder, as a list on one line.
files_in() { (cd "$1" && find . ! -type d -printf '%P\n' | LC_ALL=C sort | tr '\n' ' '); }
# The level of fortification the compiler works at for the program's main
# source, as the build's own compile command gives it.
fortify_level() {
  python3 - "$1/compile_commands.json" <<'PYTHON'
import json, shlex, subprocess, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"].endswith("src/vendrel.cpp"):
        words = shlex.split(entry["command"])
        out = words.index("-o")
        words[out:out + 2] = []
        words = [w for w in words if w != "-c"] + ["-dM", "-E", "-o", "-"]
        macros = subprocess.run(words, cwd=entry["directory"], capture_output=True, text=True,
                                check=True).stdout
        print(next((line.split()[2] for line in macros.splitlines()
                    if line.startswith("#define _FORTIFY_SOURCE ")), "none"))
        break
PYTHON
}
readme_docs='usr/share/doc/vendrel/CHANGELOG.md usr/share/doc/vendrel/README.md'

# Fedora: rpmbuild fails on any installed file the spec does not list, and
# keeps its build folder (--noclean), whose compile commands are read. Its
# documents go into folders named by the package alone, as Fedora's macros
# have it (Debian's rpm adds the version).
fedora_flags=(-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall
              -Werror=format-security -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3
              -Wp,-D_GLIBCXX_ASSERTIONS -fstack-protector-strong -fasynchronous-unwind-tables
              -fstack-clash-protection -fcf-protection)
fedora_ldflags='-Wl,-z,relro -Wl,--as-needed -Wl,-z,now -flto=auto'
rpm=$work/rpm
mkdir -p "$rpm/SOURCES"
cp "$tarball" "$rpm/SOURCES/"
echo "rpmbuild -ba with Fedora's flags"
rpmbuild -ba --noclean --define "_topdir $rpm" --define "vendrel_version $version" \
  --define "optflags ${fedora_flags[*]}" --define "build_ldflags $fedora_ldflags" \
  --define "_smp_mflags -j$jobs" --define "debug_package %{nil}" --define "_docdir_fmt %{NAME}" \
  "$source/tests/machines/distribution/vendrel.spec" >"$work/rpm.log" 2>&1 || fail "rpmbuild failed" "$work/rpm.log"
grep -E "tests passed" "$work/rpm.log"
grep -q "100% tests passed" "$work/rpm.log" || fail "the spec's %check passed no tests" "$work/rpm.log"
# rpm adds links named by the program's build ID, as Fedora's packages have.
listed=$(rpm -qlp "$rpm"/RPMS/*/vendrel-"$version"-1.*.rpm | grep -v '^/usr/lib/\.build-id' |
  LC_ALL=C sort | tr '\n' ' ')
expected="/usr/bin/vendrel /usr/share/doc/vendrel /usr/share/doc/vendrel/CHANGELOG.md "
expected+="/usr/share/doc/vendrel/README.md /usr/share/licenses/vendrel "
expected+="/usr/share/licenses/vendrel/LICENSE /usr/share/man/man1/vendrel.1.gz "
[[ $listed == "$expected" ]] || fail "the RPM holds: $listed; expected: $expected"
built=$(find "$rpm" -name compile_commands.json -path '*/redhat-build/*' -printf '%h\n' | head -n 1)
[[ -n $built ]] || fail "rpmbuild left no build folder to read"
level=$(fortify_level "$built")
[[ $level == 3 ]] || fail "Fedora's build fortifies at level $level, not its own 3"
echo "Fedora's flags: the RPM builds, its tests pass, it lists what was installed, fortified at 3"

# The builds of a distribution's packaging, a row each of the table below:
# the folder the tarball is unpacked in (which names its log and its
# package's folder too), what the build is, the function that sets its
# flags in the build's environment, its configure's arguments beyond the
# build type and prefix, whether it installs into its package's folder, and
# the function that checks what else it must show, given the tree and the
# log. Each is configured, built and tested, and installed where its row
# says, by one block, distribution_build.
distribution_build() {
  local name=$1 what=$2 flags=$3 arguments=() installs=$5 checks=$6
  [[ $4 == - ]] || read -ra arguments <<<"$4"
  local unpacked log=$work/$name.log
  unpacked=$(tree "$name")
  echo "$what in $unpacked"
  (
    # Chained: a failing step must stop the rest, where -e is off (inside ||).
    "$flags" && export MAKEFLAGS=-j$jobs &&
      cd "$unpacked" &&
      cmake -B build -S . -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr "${arguments[@]}" &&
      cmake --build build &&
      ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs" &&
      if [[ $installs == yes ]]; then DESTDIR="$work/$name-package" cmake --install build; fi
  ) >"$log" 2>&1 || fail "the build with $what failed" "$log"
  grep -E "tests passed" "$log"
  "$checks" "$unpacked" "$log"
}

# Arch: makepkg's flags in the environment, its build, check and package().
arch_flags() {
  local flags=(-march=x86-64 -mtune=generic -O2 -pipe -fno-plt -fexceptions -Wp,-D_FORTIFY_SOURCE=3
               -Wformat -Werror=format-security -fstack-clash-protection -fcf-protection
               -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer)
  export CFLAGS="${flags[*]}"
  export CXXFLAGS="$CFLAGS -Wp,-D_GLIBCXX_ASSERTIONS"
  export LDFLAGS='-Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro -Wl,-z,now'
}
arch_checks() {
  local installed expected level
  installed=$(files_in "$work/arch-package")
  expected="usr/bin/vendrel $readme_docs usr/share/man/man1/vendrel.1.gz "
  [[ $installed == "$expected" ]] || fail "Arch's install holds: $installed; expected: $expected"
  level=$(fortify_level "$1/build")
  [[ $level == 3 ]] || fail "Arch's build fortifies at level $level, not its own 3"
  echo "Arch's flags: the tests pass, the install holds what a PKGBUILD lists, fortified at 3"
}

# Debian's noopt (DEB_BUILD_OPTIONS=noopt, which its buildds honour): the
# program at -O0, as dh's cmake build gives it dpkg-buildflags' flags; every
# test passes, the cost's bars skipped for the level, with no warning and no
# fortification asked of an unoptimised build.
noopt_flags() { eval "$(DEB_BUILD_OPTIONS=noopt dpkg-buildflags --export=sh)"; }
noopt_checks() {
  ! grep -q "warning:" "$2" || fail "the noopt build warns" "$2"
  grep -Eq '[0-9]+ - per_byte_cost \(Skipped\)' "$2" || fail "the cost's bars were not skipped at -O0" "$2"
  echo "Debian's noopt: the tests pass at -O0, the cost's bars skipped for the level"
}

# Debian 12's clang with Debian's flags (-g -O2, -D_FORTIFY_SOURCE=2), in a
# layout of the packager's own (documents in doc/vendrel-VERSION, pages in
# man, as some distributions have them): the tests pass, the install holds
# that layout, the Debian package's test is skipped for it. Then the same
# build with its folders absolute under a store prefix, as Nix gives them:
# installed with DESTDIR, nothing is written outside it.
own_layout="-DCMAKE_INSTALL_MANDIR=man -DCMAKE_INSTALL_DOCDIR=doc/vendrel-$version"
layout_flags() {
  eval "$(dpkg-buildflags --export=sh)"
  export CXX=clang++
}
layout_checks() {
  local installed expected store
  installed=$(files_in "$work/layout-package")
  expected="usr/bin/vendrel usr/doc/vendrel-$version/CHANGELOG.md usr/doc/vendrel-$version/README.md "
  expected+="usr/man/man1/vendrel.1.gz "
  [[ $installed == "$expected" ]] || fail "the install holds: $installed; expected: $expected"
  store=$work/store/0000000000000000000000000000000-vendrel-$version
  (
    cmake "$1/build" -DCMAKE_INSTALL_PREFIX="$store" -DCMAKE_INSTALL_BINDIR="$store/bin" \
      -DCMAKE_INSTALL_MANDIR="$store/share/man" -DCMAKE_INSTALL_DOCDIR="$store/share/doc/vendrel" &&
      ctest --test-dir "$1/build" --output-on-failure --no-tests=error -R '^(install|package)$'
  ) >"$work/store.log" 2>&1 || fail "the install test in a store's layout failed" "$work/store.log"
  [[ ! -e $store ]] || fail "the install test wrote into $store"
  echo "clang, Debian's flags and the packager's layouts: the tests pass, the install holds the layout"
}

#                  folder what it is                               flags        configure's arguments installs checks
distribution_build arch   "Arch's flags"                           arch_flags   -                     yes      arch_checks
distribution_build noopt  "Debian's noopt flags"                   noopt_flags  -                     no       noopt_checks
distribution_build layout "clang and a layout of a packager's own" layout_flags "$own_layout"         yes      layout_checks

# A compiler that fortifies by itself (Ubuntu's and Gentoo's GCC, Nix's
# wrapper) keeps its own level: the build adds none below it.
wrapped=$(tree wrapped)
mkdir -p "$work/wrapper"
printf '#!/bin/sh\nexec c++ -D_FORTIFY_SOURCE=3 "$@"\n' >"$work/wrapper/c++"
chmod +x "$work/wrapper/c++"
CXX=$work/wrapper/c++ cmake -S "$wrapped" -B "$wrapped/build" -DBUILD_TESTING=OFF \
  >"$work/wrapped.log" 2>&1 || fail "configuring with a fortifying compiler failed" "$work/wrapped.log"
level=$(fortify_level "$wrapped/build")
[[ $level == 3 ]] || fail "a compiler fortifying at 3 is made to work at $level"
echo "a compiler that fortifies by itself keeps its level, 3"

# A plain configure, as Homebrew's and a newcomer's: optimised, no tests
# when BUILD_TESTING is off, and nothing given left unused.
plain=$(tree plain)
(cd "$plain" && cmake -S . -B build -DBUILD_TESTING=OFF && cmake --build build -j"$jobs") \
  >"$work/plain.log" 2>&1 || fail "the plain build failed" "$work/plain.log"
! grep -q "not used by the project" "$work/plain.log" || fail "a variable given was unused" "$work/plain.log"
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$plain/build/CMakeCache.txt" ||
  fail "a plain configure is not a Release build"
grep -q -- '-O3' "$plain/build/compile_commands.json" || fail "a plain configure is not optimised"
[[ ! -e $plain/build/tests/unit_tests ]] || fail "BUILD_TESTING=OFF still built the unit tests"
tests=$(cd "$plain/build" && ctest -N | sed -n 's/^Total Tests: //p')
[[ $tests == 0 ]] || fail "BUILD_TESTING=OFF still registered $tests tests"
echo "a plain configure: Release, optimised, BUILD_TESTING honoured"
[[ -z ${2:-} ]] || sha256sum "$tarball" | cut -d' ' -f1 >"$2"
