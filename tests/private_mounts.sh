# Sourced by a test script that mounts over what it hides (a tool, a folder),
# so that nothing outside sees it:
#
#   source "$(dirname "$0")/private_mounts.sh"
#   [[ ${1:-} == --private ]] || in_private_mounts WHAT --private "$@"
#   shift
#
# in_private_mounts runs the script again, with the arguments given, in a
# private mount namespace: root's own where it runs as root, else one inside
# a user namespace where the user is root. Where the kernel refuses that, or
# unshare is missing, the script is skipped (status 77) saying why, or fails
# where every tool is required (VENDREL_REQUIRE_ALL_TOOLS).

private_mounts_skip() {
  echo "skipped: $1"
  case ${VENDREL_REQUIRE_ALL_TOOLS:-} in ON | on | 1 | TRUE | true | YES | yes) exit 1 ;; esac
  exit 77
}

in_private_mounts() {
  local what=$1
  shift
  command -v unshare >/dev/null || private_mounts_skip "$what needs unshare (util-linux)"
  local unshare=(unshare --mount --propagation private)
  if [[ $EUID -ne 0 ]]; then
    unshare=(unshare --user --map-root-user --mount --propagation private)
  fi
  "${unshare[@]}" true 2>/dev/null ||
    private_mounts_skip "$what needs a mount namespace of its own, which the kernel refuses here"
  exec "${unshare[@]}" "$0" "$@"
}
