#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# fresh_debian_test.sh [--stage STAGE --in FOLDER] CODENAME [WORKFLOW...]:
# the set-up of the README and of CONTRIBUTING.md on a Debian made from
# nothing. A root is made with debootstrap --variant=minbase from the mirror
# in this machine's apt sources and entered as the root of a private mount
# namespace (pivot_root, so that user namespaces work in it as on a real
# machine). There, as root, sudo and git are installed and then the README's
# first apt-get line, read from the README itself; an ordinary user clones
# the commit checked out here and runs the README's build-and-run command
# and its test command, each read from the README, each required to pass
# with nothing skipped; last, the user builds the clone's source tarball as
# Debian builds a package (tests/machines/distribution/debian_build.sh),
# with what its Build-Depends name. Given workflows, a copy of the root made
# before the user's part gets the further lines of CONTRIBUTING.md's set-up
# for this release, and there the user runs each workflow, each timed.
#
# The stages, each of which may be run by itself on the roots a folder
# holds (--stage STAGE --in FOLDER), in this order; with no stage named, all
# of them run, in a folder of their own:
#   root          the root made and its packages installed (and its copy);
#   contributors  the copy's further packages (given workflows);
#   set-up        the user's README commands in the root;
#   package       there, the Build-Depends installed and the package built;
#   workflows     the user's workflows in the copy (given workflows).
# Installing takes one core (dpkg installs one package at a time) and the
# README's commands every core their builds use, so that a scheduler that
# counts cores gives them apart. VENDREL_BUILD_JOBS, where set, is the jobs
# of the package's build and of each workflow's build and test runs (run
# step by step where fewer than the presets' 4; workflow_steps.sh).
#
# Needs root, debootstrap and unshare (util-linux), and the Debian mirror;
# without them it reports itself skipped (status 77), or fails where every
# tool is required (VENDREL_REQUIRE_ALL_TOOLS).
set -euo pipefail
stage=all folder=
while [[ ${1:-} == --* ]]; do
  case $1 in
    --stage) stage=$2 ;;
    --in) folder=$2 ;;
    *) echo "an option this script does not know: $1"; exit 2 ;;
  esac
  shift 2
done
case $stage in
  all) ;;
  root | contributors | set-up | package | workflows) [[ -n $folder ]] || { echo "--stage needs --in"; exit 2; } ;;
  *) echo "a stage this script does not know: $stage"; exit 2 ;;
esac
codename=$1
shift
workflows=("$@")
source=$(cd "$(dirname "$0")/../.." && pwd)

skip() {
  echo "skipped: $1"
  case ${VENDREL_REQUIRE_ALL_TOOLS:-} in ON | on | 1 | TRUE | true | YES | yes) exit 1 ;; esac
  exit 77
}
[[ $EUID -eq 0 ]] || skip "making a Debian root needs root"
command -v debootstrap >/dev/null || skip "debootstrap (debootstrap) is missing"
command -v unshare >/dev/null || skip "unshare (util-linux) is missing"
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[[ -n $mirror ]] ||
  mirror=$(sed -n 's/^deb \(\[[^]]*\] \)*\([^ ]*\) .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
[[ -n $mirror ]] || skip "no Debian mirror in this machine's apt sources"

# The set-up: the README's two commands, each the line after its heading,
# and each apt line of the README's section and then of the contributors'
# guide's, with the release it is for ("Debian 12 also", "Debian 13 also" in
# the paragraph before it; any release else).
set_up=$(sed -n '/^## Build from the source$/,/^## /p' "$source/README.md"
         sed -n '/^## Set up$/,/^## /p' "$source/CONTRIBUTING.md")
command_after() { awk -v heading="$1" '$0 == heading { found = 1; next } found && /^    / { sub(/^    /, ""); print; exit }' <<<"$set_up"; }
build_and_run=$(command_after "Build and run the program:")
test_command=$(command_after "Build and run every test:")
mapfile -t apt_lines < <(awk '
  /^    sudo / { sub(/^    /, ""); print (release == "" ? "any" : release) "|" $0; release = ""; next }
  /^[^ ]/ { release = ""; if ($0 ~ /Debian 12 also/) release = 12; if ($0 ~ /Debian 13 also/) release = 13 }
' <<<"$set_up")
[[ -n $build_and_run && -n $test_command && ${#apt_lines[@]} -gt 1 ]] ||
  { echo "the set-up sections of README.md and CONTRIBUTING.md do not read as this test expects"; exit 1; }

# The folder of the roots: the one given, else one of this run's own,
# removed at its end.
if [[ -n $folder ]]; then
  work=$folder
else
  work=$(mktemp -d "${TMPDIR:-/var/tmp}/fresh-debian.XXXXXX")
fi
root=$work/root copy=$work/contributors
# Every mount below is made in a namespace of its own and goes with it; a
# root is removed only once nothing is mounted in it, so that no file of the
# machine's own (its /dev) can go with it.
remove() {
  if grep -qF " $1/" /proc/self/mountinfo; then
    echo "left in place, since something is still mounted in it: $1"
  else
    rm -rf "$1"
  fi
}
[[ -n $folder ]] || trap 'remove "$work"' EXIT

# Runs a script of a root's /srv, as root, in the root entered as the root
# of a mount namespace of its own, with the kernel's file systems.
enter() {
  [[ -f $1/srv/as-root.sh ]] || { echo "no root in $1: its stage 'root' did not pass"; exit 1; }
  unshare --mount --propagation private --fork bash -c '
    set -e
    root=$1
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t sysfs sysfs "$root/sys"
    mount -t tmpfs tmpfs "$root/tmp"
    cd "$root"
    mkdir -p old-root
    pivot_root . old-root
    umount -l /old-root
    rmdir /old-root
    cd /
    exec env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
      LANG=C.UTF-8 bash "/srv/$2"
  ' bash "$1" "$2"
}

# The user's part: a clone, then each command, which must pass with no test
# left out; the build-and-run command must answer a date given on its input.
checks() {
  local command
  for command in "$@"; do
    printf 'echo %q\n' "+ $command"
    if [[ $command == "$build_and_run" ]]; then
      printf 'out=$(printf "29 2 2000\\n" | { %s; } 2>/var/tmp/run.log | tail -c 35)\n' "$command"
      echo '[[ $out == " DIGITE DIA MES ANO:  DATA VALIDA: " ]] ||'
      echo '  { tail -n 30 /var/tmp/run.log; echo "no answer: $out"; fail=1; }'
      continue
    fi
    echo 'started=$SECONDS'
    printf 'if ! %s >/var/tmp/workflow.log 2>&1; then\n' "$command"
    echo '  tail -n 60 /var/tmp/workflow.log; echo "failed"; fail=1'
    echo 'elif grep -q "The following tests did not run" /var/tmp/workflow.log && ! skipped_by_design; then'
    echo '  sed -n "/The following tests did not run/,\$p" /var/tmp/workflow.log; echo "a test was skipped"; fail=1'
    echo 'else'
    echo '  grep -E "tests passed" /var/tmp/workflow.log'
    echo 'fi'
    echo 'echo "  ($((SECONDS - started)) s)"'
  done
}

# The root, with the scripts each stage runs in it; given workflows, a copy
# of it as it is before the user's part.
make_root() {
  echo "debootstrap --variant=minbase $codename from $mirror"
  unshare --mount --propagation private \
    debootstrap --variant=minbase "$codename" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log"; echo "debootstrap failed"; exit 1; }
  local release line for_release
  release=$(cut -d. -f1 "$root/etc/debian_version")
  git clone --quiet --bare "$source" "$root/srv/vendrel.git"
  # What runs inside as root: the packages, then the user's parts.
  apt_line() {
    printf 'echo %q\n' "+ $1"
    printf '%s >/var/tmp/apt.log 2>&1 || { tail -n 30 /var/tmp/apt.log; exit 1; }\n' "$1"
  }
  as_newcomer() { printf 'su --login newcomer --command "bash /srv/as-newcomer.sh /srv/%s"\n' "$1"; }
  {
    echo 'set -euo pipefail'
    echo 'export DEBIAN_FRONTEND=noninteractive'
    echo 'echo "APT::Get::Assume-Yes \"true\";" >/etc/apt/apt.conf.d/90assume-yes'
    # As Debian's own container images have it: a root that goes at the end
    # of the run needs no file that dpkg writes synced to the disk one by one.
    echo 'echo force-unsafe-io >/etc/dpkg/dpkg.cfg.d/unsafe-io'
    echo 'apt-get update -q >/dev/null && apt-get install -q sudo git >/dev/null'
    echo 'useradd --create-home --shell /bin/bash newcomer'
    echo 'echo "newcomer ALL=(ALL) NOPASSWD:ALL" >/etc/sudoers.d/newcomer'
    echo 'chown -R newcomer /srv/vendrel.git'
    apt_line "${apt_lines[0]#*|}"
  } >"$root/srv/as-root.sh"
  # The further lines for this release, which the copy gets.
  {
    echo 'set -euo pipefail'
    echo 'export DEBIAN_FRONTEND=noninteractive'
    for line in "${apt_lines[@]:1}"; do
      for_release=${line%%|*}
      if [[ $for_release == any || $for_release == "$release" ]]; then
        apt_line "${line#*|}"
      fi
    done
  } >"$root/srv/contributors.sh"
  # The user's parts: the README's two commands; the package built with
  # what its Build-Depends name; the workflows.
  as_newcomer set-up.sh >"$root/srv/set-up-part.sh"
  {
    echo 'set -euo pipefail'
    echo 'export DEBIAN_FRONTEND=noninteractive'
    apt_line "apt-get install build-essential lintian && apt-get build-dep /srv/distribution"
    as_newcomer distribution.sh
  } >"$root/srv/package-part.sh"
  as_newcomer workflows.sh >"$root/srv/workflows-part.sh"
  cat >"$root/srv/as-newcomer.sh" <<'EOF'
set -uo pipefail
# The one skip no package can mend: the filter's proof where clang has no
# such target (sh4), as the test's own output in its build says.
skipped_by_design() {
  local project
  project=$(sed -n 's/^Test project //p' /var/tmp/workflow.log | tail -n 1)
  ! sed -n '/The following tests did not run/,$p' /var/tmp/workflow.log | grep -E '^\s+[0-9]+ - ' |
    grep -vqE ' - filter_proof_under_clang \(Skipped\)$' &&
    grep -q "skipped: .* cannot compile for " "$project/Testing/Temporary/LastTest.log"
}
[[ -d vendrel ]] || git clone --quiet /srv/vendrel.git vendrel || exit 1
cd vendrel || exit 1
source tests/machines/workflow_steps.sh
fail=0
source "$1"
exit $fail
EOF
  checks "$build_and_run" "$test_command" >"$root/srv/set-up.sh"
  mkdir "$root/srv/distribution"
  cp -r "$source/tests/machines/distribution/debian" "$root/srv/distribution/"
  cp /etc/resolv.conf "$root/etc/resolv.conf"

  enter "$root" as-root.sh
  if ((${#workflows[@]})); then
    cp -a "$root" "$copy"
  fi
}

# What a stage found, once it passed.
passed() { echo "Debian $(cut -d. -f1 "$1/etc/debian_version") ($codename) from nothing: $2"; }
set_up_part() {
  enter "$root" set-up-part.sh
  passed "$root" "the set-up passes"
}
package_part() {
  printf 'jobs=%s\n' "${VENDREL_BUILD_JOBS:-4}" >"$root/srv/distribution.sh"
  cat >>"$root/srv/distribution.sh" <<'EOF'
echo "+ tests/machines/distribution/debian_build.sh"
version=$(<build/version)
packaging/source-tarball "$version" "/var/tmp/vendrel-$version.tar.gz" &&
  VENDREL_BUILD_JOBS=$jobs tests/machines/distribution/debian_build.sh "/var/tmp/vendrel-$version.tar.gz" || fail=1
EOF
  enter "$root" package-part.sh
  passed "$root" "the package builds"
  remove "$root"
}
workflows_part() {
  # Each workflow as CONTRIBUTING.md gives it, or with the jobs given.
  local commands=() name
  for name in "${workflows[@]}"; do
    if [[ -n ${VENDREL_BUILD_JOBS:-} ]] && ((VENDREL_BUILD_JOBS < 4)); then
      commands+=("workflow_steps $name $VENDREL_BUILD_JOBS")
    else
      commands+=("cmake --workflow --preset $name")
    fi
  done
  checks "${commands[@]}" >"$copy/srv/workflows.sh"
  enter "$copy" workflows-part.sh
  passed "$copy" "the workflows pass"
  remove "$copy"
}
case $stage in
  root) make_root ;;
  contributors) if ((${#workflows[@]})); then enter "$copy" contributors.sh; fi ;;
  set-up) set_up_part ;;
  package) package_part ;;
  workflows) if ((${#workflows[@]})); then workflows_part; fi ;;
  all)
    make_root
    if ((${#workflows[@]})); then enter "$copy" contributors.sh; fi
    set_up_part
    package_part
    if ((${#workflows[@]})); then workflows_part; fi
    ;;
esac
