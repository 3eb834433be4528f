#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# Makes the release of the checked-out commit twice, side by side: once in a
# clone, signed, and once from the source tarball of that commit, unpacked
# outside git in a path with a space, on a tmpfs under another umask, time
# zone, locale and host name. Checks that the two give the same SHA256SUMS
# (the second's source being the first's own source tarball), that a changed
# tarball is refused, that the sums and signatures hold, that dist/ holds
# exactly the artefacts (a static program on musl for every Linux target,
# where this Debian has no musl for it too), that each program gives the
# right verdicts on its own system or emulator, that each archive carries the
# notices of what its program links and the SPDX document lists it (musl
# taken from another release's archive at its exact version), and that the
# source tarball passes its own tests (or passed them already in this run:
# VENDREL_TESTED_SOURCE_SHA256). VENDREL_BUILD_JOBS, where set, is each
# release's number of build jobs (the presets' own else).
set -euo pipefail
source=$1
version=$2

if ! git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "skipped: $source is not a git checkout, and a release is made from a commit"
  exit 77
fi

wine=${WINE64:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver64
[[ -x $wineserver ]] || wineserver=$(dirname "$wine")/wineserver

work=$(mktemp -d)
cleanup() {
  WINEPREFIX=$work/wine "$wineserver" -k 2>/dev/null || true
  GNUPGHOME=$work/gnupg gpgconf --kill gpg-agent 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The first signed with a key made for the test alone.
export GNUPGHOME=$work/gnupg
mkdir -m 0700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-generate-key 'vendrel release test <release-test@invalid>' \
    ed25519 sign never 2>/dev/null
git clone -q "$source" "$work/first"
# The second's source: the commit's source tarball, made as the release
# makes it (its time and order whatever the caller's), compared below with
# the one the first release made.
tarball=$work/vendrel-$version.tar.gz
(cd "$work/first" && umask 022 && TZ=UTC LC_ALL=C packaging/source-tarball "$version" "$tarball")
(cd "$work/first" && packaging/release --sign release-test@invalid) >"$work/first.log" 2>&1 &
first=$!

# The second unpacked in a path with a space, which every step must keep
# whole, on a tmpfs (whose folders have sizes of their own), with another
# host name, under the umask an ordinary user has on Debian 13, in another
# time zone and locale; its dist/ is copied out before the tmpfs goes.
source "$source/tests/own_namespace.sh"
elsewhere=$work/elsewhere
second_dist=$work/second-dist
mkdir -p "$elsewhere"
place='mount -t tmpfs tmpfs "$1" && hostname another-builder'
if ! own_namespace --uts --mount --propagation private; then
  echo "note: the kernel gives no command here a namespace of its own; the second build keeps" \
    "the host name and this file system"
  own_namespace=() place=:
fi
"${own_namespace[@]}" bash -c "$place"' && second="$1/a deeper folder" && mkdir -p "$second" &&
  umask 0002 && tar -xzf "$2" -C "$second" && cd "$second/vendrel-$4" &&
  TZ=Pacific/Chatham LC_ALL=C.UTF-8 LANG=pt_BR.UTF-8 packaging/release && cp -r dist "$3"' \
  bash "$elsewhere" "$tarball" "$second_dist" "$version" >"$work/second.log" 2>&1 &
second=$!
# Both waited for, so that neither outlives the folders the test removes.
first_status=0 second_status=0
wait "$first" || first_status=$?
wait "$second" || second_status=$?
echo "== the release in a clone"
cat "$work/first.log"
echo "== the release from the source tarball, elsewhere"
cat "$work/second.log"
((first_status == 0)) || { echo "the release in a clone failed (status $first_status)"; exit 1; }
((second_status == 0)) ||
  { echo "the release from the source tarball, elsewhere, failed (status $second_status)"; exit 1; }

dist=$work/first/dist
cmp "$dist/vendrel-$version.tar.gz" "$tarball" ||
  { echo "the release's source tarball is not the commit's, from which the second was made"; exit 1; }
cmp "$dist/SHA256SUMS" "$second_dist/SHA256SUMS" ||
  { echo "the release from the source tarball differs:"; diff "$dist/SHA256SUMS" "$second_dist/SHA256SUMS"; exit 1; }

# A tarball whose files were changed is no source of a release, nor one
# with a file added: a user's presets, defining a release of their own.
mkdir "$work/tarball"
tar -xzf "$tarball" -C "$work/tarball"
from_tarball=$work/tarball/vendrel-$version
printf '\n' >>"$from_tarball/README.md"
if (cd "$from_tarball" && packaging/release) 2>"$work/changed.log"; then
  echo "a release was made from a changed source tarball"; exit 1
fi
grep -q "README.md: FAILED" "$work/changed.log" ||
  { echo "the refusal names no changed file:"; cat "$work/changed.log"; exit 1; }
rm -rf "$from_tarball"
tar -xzf "$tarball" -C "$work/tarball"
cat >"$from_tarball/CMakeUserPresets.json" <<'PRESETS'
{"version": 6, "configurePresets": [{"name": "release-extra-linux",
  "inherits": "release-x86_64-linux", "cacheVariables": {"VENDREL_CONFINE": "OFF"}}]}
PRESETS
if (cd "$from_tarball" && packaging/release) 2>"$work/added.log"; then
  echo "a release was made from a source tarball with a file added"; exit 1
fi
grep -qx "release: CMakeUserPresets.json" "$work/added.log" ||
  { echo "the refusal does not name the added file:"; cat "$work/added.log"; exit 1; }
(cd "$dist" && sha256sum --check --strict SHA256SUMS)
for signed in SHA256SUMS "vendrel-$version.tar.gz"; do
  gpg --batch --quiet --verify "$dist/$signed.asc" "$dist/$signed" 2>/dev/null ||
    { echo "$signed.asc does not verify"; exit 1; }
done

# The targets, as the release presets name them: release-ARCH-linux for each
# static program, release-ARCH-linux-packages for each pair of packages.
mapfile -t presets < <(cd "$source" && cmake --list-presets=configure |
                         sed -n 's/^  "\(release-[^"]*\)".*/\1/p')
linux_arches=() package_arches=()
for preset in "${presets[@]}"; do
  case $preset in
    release-*-linux) arch=${preset#release-} && linux_arches+=("${arch%-linux}") ;;
    release-*-linux-packages) arch=${preset#release-} && package_arches+=("${arch%-linux-packages}") ;;
  esac
done
# Debian's and RPM's names for a preset's build, from the one mapping asked
# with the processor the build itself names.
package_names() {
  cmake -DPROCESSOR="$(<"$work/first/build-release/$1/processor")" \
        -P "$source/cmake/targets.cmake"
}

expected=(SHA256SUMS SHA256SUMS.asc "vendrel-$version.tar.gz" "vendrel-$version.tar.gz.asc"
          "vendrel-$version.spdx.json" "vendrel-$version-wasm32-wasi.tar.gz"
          "vendrel-$version-x86_64-windows.zip")
# A static program on musl, whose name it bears, for every Linux target,
# those whose musl this Debian lacks too.
for arch in "${linux_arches[@]}"; do
  expected+=("vendrel-$version-$arch-linux-musl.tar.gz")
done
for arch in "${package_arches[@]}"; do
  read -r debian rpm < <(package_names "release-$arch-linux-packages")
  expected+=("vendrel_${version}_$debian.deb" "vendrel-$version-1.$rpm.rpm")
done
diff <(printf '%s\n' "${expected[@]}" | LC_ALL=C sort) <(cd "$dist" && ls | LC_ALL=C sort) ||
  { echo "dist/ does not hold exactly the artefacts"; exit 1; }

fail=0
# Runs a program (with the command it needs) on a valid and an invalid date.
judges() {
  local valid invalid
  valid=$(printf '29 2 2000\n' | "$@" | od -An -c)
  invalid=$(printf '29 2 1900\n' | "$@" | od -An -c)
  if [[ $valid != $(printf ' DIGITE DIA MES ANO:  DATA VALIDA: ' | od -An -c) ||
        $invalid != $(printf ' DIGITE DIA MES ANO:  DATA INVALIDA: ' | od -An -c) ]]; then
    echo "wrong verdicts from $*:$valid /$invalid"
    fail=1
  fi
}

# An archive carries the notices of what its program links, as the package
# has it (installed here, or unpacked under ROOT), and no more: the
# copyright file and the licence texts named, beside the project's own
# documents.
carries() {
  local folder=$1 package=$2 root=$3 licence
  shift 3
  cmp -s "$root/usr/share/doc/$package/copyright" "$folder/COPYRIGHT.$package" ||
    { echo "${folder##*/} lacks the notice of $package"; fail=1; }
  for licence in "$@"; do
    cmp -s "/usr/share/common-licenses/$licence" "$folder/$licence" ||
      { echo "${folder##*/} lacks the licence $licence"; fail=1; }
  done
  local extra
  extra=$(cd "$folder" && ls | grep -vxF -e "COPYRIGHT.$package" "${@/#/-e}" -e LICENSE -e README.md \
            -e CHANGELOG.md -e vendrel.exe -e vendrel.wasm -e wasi-run.mjs || true)
  [[ -z $extra ]] || { echo "${folder##*/} carries notices of what it does not link:" $extra; fail=1; }
}

# The README's install line, word for word but for the version, run in the
# release's folder for a user who has no ~/.local yet (Debian's /etc/skel
# makes none), then again over a prefix whose folders the user made private:
# the program lands in ~/.local/bin, and the folders keep their modes.
readme_install=$(grep -o '`mkdir -p ~/.local && tar -xzf vendrel-V-[^`]*`' "$source/README.md" | tr -d '`')
readme_install=${readme_install//vendrel-V-/vendrel-$version-}
installs_as_the_readme_says() {
  [[ -n $readme_install ]] || { echo "the README gives no install line for $1"; fail=1; return; }
  local home=$work/home-new
  mkdir "$home"
  (cd "$dist" && HOME=$home bash -c "$readme_install") ||
    { echo "the README's install line fails for a new account: $readme_install"; fail=1; }
  [[ -x $home/.local/bin/vendrel ]] || { echo "the README's line installs no ~/.local/bin/vendrel"; fail=1; }
  home=$work/home-private
  mkdir -p "$home/.local/share"
  chmod 0700 "$home/.local/share"
  (cd "$dist" && HOME=$home bash -c "$readme_install") || fail=1
  [[ $(stat -c %a "$home/.local/share") == 700 ]] ||
    { echo "the README's install line changed the mode of ~/.local/share"; fail=1; }
}

mkdir "$work/unpacked"
fetched=()
for arch in "${linux_arches[@]}"; do
  folder=vendrel-$version-$arch-linux-musl
  tar -xzf "$dist/$folder.tar.gz" -C "$work/unpacked"
  # Laid out as a prefix, which one tar command installs into.
  mkdir "$work/prefix-$arch"
  tar -xzf "$dist/$folder.tar.gz" --strip-components=1 -C "$work/prefix-$arch"
  for file in bin/vendrel share/man/man1/vendrel.1 share/doc/vendrel/LICENSE; do
    [[ -f $work/prefix-$arch/$file ]] || { echo "$folder does not install $file"; fail=1; }
  done
  program=$work/unpacked/$folder/bin/vendrel
  if readelf -l "$program" | grep -q INTERP; then
    echo "$folder/vendrel is not static"
    fail=1
  fi
  # glibc's start files mark a program with their ABI note; musl's do not.
  if readelf -n "$program" | grep -q NT_GNU_ABI_TAG; then
    echo "$folder/vendrel links glibc"
    fail=1
  fi
  # musl this Debian lacks comes from the release that has it, as the
  # release unpacked it.
  read -r debian _ < <(package_names "release-$arch-linux")
  root=$work/first/build-release/musl-dev-$debian
  if [[ -d $root ]]; then
    fetched+=("$folder.tar.gz"
              "pkg:deb/debian/musl-dev@$(sed -n 's/^Version: //p' "$root/DEBIAN/control")?arch=$debian")
  else
    root=
  fi
  carries "$work/unpacked/$folder/share/doc/vendrel" musl-dev "$root"
  if [[ $arch == x86_64 ]]; then installs_as_the_readme_says "$folder"; fi
  size=$(stat -c %s "$program")
  ((size < 100 * 1024)) || { echo "$folder/vendrel on musl is $size bytes"; fail=1; }
  # Under what runs the build's programs here, as its toolchain file says.
  IFS='|' read -ra runner <"$work/first/build-release/release-$arch-linux/runner"
  judges "${runner[@]}" "$program"
done

python3 -m zipfile -e "$dist/vendrel-$version-x86_64-windows.zip" "$work/unpacked"
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
"$wine" wineboot.exe -i >/dev/null 2>&1 </dev/null
judges "$wine" "$work/unpacked/vendrel-$version-x86_64-windows/vendrel.exe"
# MinGW-w64's runtime, under the ZPL, and GCC's, which asks for no notice.
carries "$work/unpacked/vendrel-$version-x86_64-windows" mingw-w64-x86-64-dev ""

# The module runs with the runner it comes with, from its own folder, as the
# README has it.
tar -xzf "$dist/vendrel-$version-wasm32-wasi.tar.gz" -C "$work/unpacked"
pushd "$work/unpacked/vendrel-$version-wasm32-wasi" >/dev/null
judges node wasi-run.mjs vendrel.wasm
popd >/dev/null
# wasi-libc's files are under several licences: the module carries the texts
# of those its link took (cloudlibc's BSD and musl's MIT are in the
# copyright file itself), and the SPDX document names them, Apache-2.0
# (its headers' tools, never linked) not among them.
carries "$work/unpacked/vendrel-$version-wasm32-wasi" wasi-libc "" CC0-1.0
wasi_licence=$(python3 -c 'import json, sys
print(*[p["licenseConcluded"] for p in json.load(open(sys.argv[1]))["packages"] if p["name"] == "wasi-libc"])' \
  "$dist/vendrel-$version.spdx.json")
[[ $wasi_licence == "BSD-2-Clause AND CC0-1.0 AND MIT" ]] ||
  { echo "the SPDX document gives wasi-libc's linked files the licence '$wasi_licence'"; fail=1; }

for arch in "${package_arches[@]}"; do
  read -r debian rpm < <(package_names "release-$arch-linux-packages")
  [[ $(dpkg-deb --field "$dist/vendrel_${version}_$debian.deb" Architecture) == "$debian" ]] ||
    { echo "vendrel_${version}_$debian.deb is not for $debian"; fail=1; }
  [[ $(rpm -qp --queryformat '%{ARCH}' "$dist/vendrel-$version-1.$rpm.rpm" 2>/dev/null) == "$rpm" ]] ||
    { echo "vendrel-$version-1.$rpm.rpm is not for $rpm"; fail=1; }
done

# The SPDX document names every archive but the source by its sums, the
# program in it, and the C library linked into that program: musl taken from
# the other Debian release by its package's exact version.
python3 "$source/tests/release/check_spdx.py" "$dist" "vendrel-$version.spdx.json" "${fetched[@]}" || fail=1
# The check holds SPDX's own rule for a package whose files are not
# analysed: the same document with each archive CONTAINING its program, as
# 1.6.0's had it, is refused for it.
contains=$work/contains
mkdir "$contains"
ln -s "$dist"/* "$contains/"
rm "$contains/vendrel-$version.spdx.json"
python3 - "$dist/vendrel-$version.spdx.json" "$contains/vendrel-$version.spdx.json" <<'EOF'
import json
import sys

with open(sys.argv[1], encoding="utf-8") as given:
    document = json.load(given)
for relationship in document["relationships"]:
    if relationship["relationshipType"] == "EXPANDED_FROM_ARCHIVE":
        relationship.update(spdxElementId=relationship["relatedSpdxElement"], relationshipType="CONTAINS",
                            relatedSpdxElement=relationship["spdxElementId"])
with open(sys.argv[2], "w", encoding="utf-8") as made:
    json.dump(document, made)
EOF
if python3 "$source/tests/release/check_spdx.py" "$contains" "vendrel-$version.spdx.json" \
     >"$work/contains.log" || ! grep -q "though its files are not analysed" "$work/contains.log"; then
  cat "$work/contains.log"
  echo "an archive that CONTAINS its program, its files not analysed, passes the SPDX check"
  fail=1
fi

# The source builds and passes its tests with no git around it, unless
# these very bytes' tests passed already in this run (CI's distribution
# builds, which give their sum in VENDREL_TESTED_SOURCE_SHA256).
source_sum=$(sha256sum "$dist/vendrel-$version.tar.gz" | cut -d' ' -f1)
if [[ $source_sum == "${VENDREL_TESTED_SOURCE_SHA256:-}" ]]; then
  echo "the source tarball (SHA-256 $source_sum) passed its tests in this run's distribution builds"
else
  tar -xzf "$dist/vendrel-$version.tar.gz" -C "$work/unpacked"
  (cd "$work/unpacked/vendrel-$version" && cmake --workflow --preset default) >"$work/source.log" 2>&1 ||
    { tail -n 60 "$work/source.log"; echo "the source tarball does not pass its tests"; fail=1; }
fi
exit $fail
