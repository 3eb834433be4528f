# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# Sourced by a test script that needs a namespace of its own: mounts over
# what it hides (a tool, a folder) that nothing outside sees, or a host name
# of its own. Root gets one as it is; an ordinary user inside a user
# namespace where it is root.
#
#   own_namespace --uts && "${own_namespace[@]}" COMMAND...
#
# own_namespace sets the array own_namespace to the unshare command that
# gives the namespaces named, or fails where the kernel refuses them (or
# unshare is missing).
own_namespace() {
  command -v unshare >/dev/null || return 1
  own_namespace=(unshare "$@")
  if [[ $EUID -ne 0 ]]; then
    own_namespace=(unshare --user --map-root-user "$@")
  fi
  "${own_namespace[@]}" true 2>/dev/null
}

# Runs the script again, with the arguments given, in a private mount
# namespace:
#
#   [[ ${1:-} == --private ]] || in_private_mounts WHAT --private "$@"
#   shift
#
# Where there is none to be had, the script is skipped (status 77) saying
# why, or fails where every tool is required (VENDREL_REQUIRE_ALL_TOOLS).
in_private_mounts() {
  local what=$1
  shift
  if ! own_namespace --mount --propagation private; then
    echo "skipped: $what needs a mount namespace of its own, which the kernel (or a missing" \
      "unshare, from util-linux) refuses here"
    case ${VENDREL_REQUIRE_ALL_TOOLS:-} in ON | on | 1 | TRUE | true | YES | yes) exit 1 ;; esac
    exit 77
  fi
  exec "${own_namespace[@]}" "$0" "$@"
}
