#!/usr/bin/env bash
# Runs a command in namespaces of its own: a network namespace with only
# loopback up, so that a real service or another copy of the suite on the
# brand's port changes nothing; a process namespace, so that what looks for
# processes by name (a screen reader making sure it is the only one, a test
# finding the newest clipboard helper) meets only this run's; and a mount
# namespace, for that namespace's /proc, a /tmp of the run's own, and a
# harness's view that lets the unprivileged user its compositor runs as
# reach the tree without a permission changed on disk. As root the
# namespaces are the system's; as anyone else they come with an unprivileged
# user namespace, in which the caller is root only long enough to bring
# loopback up and mount, and is then itself again. Where the kernel allows
# none, the command runs as it is, and the tests that need the brand's port
# say so if it is taken.
set -euo pipefail
# A /tmp of the run's own, so that whatever the run leaves there goes with
# it: the X servers' lock files above all, whose process ids, numbered in the
# run's process namespace, no later run could tell from live ones. The
# directories the run works in (the tree, the build) stay in view there: the
# first directory under /tmp that holds each, opened before /tmp is covered
# and bound back from that descriptor.
private_tmp() {
  local keep=() held=() dir top fd i
  for dir in "$(cd "$(dirname "$0")/.." && pwd)" "$PWD"; do
    [[ "$dir" == /tmp/* ]] || continue
    top=${dir#/tmp/}
    top=/tmp/${top%%/*}
    [[ " ${keep[*]} " == *" $top "* ]] && continue
    exec {fd}<"$top"
    keep+=("$top")
    held+=("$fd")
  done
  mount -t tmpfs -o mode=1777 status-tmp /tmp
  mkdir -m 1777 /tmp/.X11-unix
  for i in "${!keep[@]}"; do
    mkdir -p "${keep[i]}"
    mount --no-canonicalize --bind "/proc/self/fd/${held[i]}" "${keep[i]}"
    exec {held[i]}<&-
  done
}

if [[ "${STATUS_PRIVATE_NETWORK:-}" == inside ]]; then
  unset STATUS_PRIVATE_NETWORK
  ip link set lo up
  private_tmp
  # For the harnesses: mounts made from here on are this run's alone.
  export STATUS_PRIVATE_MOUNTS=1
  # This shell stays the namespace's first process, which reaps every
  # orphan; when it ends, whatever the command left behind ends with it.
  if [[ -z "${STATUS_CALLER_UID:-}" ]]; then
    "$@"
    exit
  fi
  user=$STATUS_CALLER_UID group=$STATUS_CALLER_GID
  unset STATUS_CALLER_UID STATUS_CALLER_GID
  unshare --map-user="$user" --map-group="$group" -- "$@"
  exit
fi
namespaces=(--net --mount --pid --fork --mount-proc --kill-child)
if [[ $(id -u) -ne 0 ]]; then
  namespaces+=(--map-root-user)
  export STATUS_CALLER_UID=$(id -u) STATUS_CALLER_GID=$(id -g)
fi
if unshare "${namespaces[@]}" true 2>/dev/null; then
  STATUS_PRIVATE_NETWORK=inside exec unshare "${namespaces[@]}" -- "$0" "$@"
fi
unset STATUS_CALLER_UID STATUS_CALLER_GID
echo "private_network.sh: no network namespace can be made here; the tests share the machine's loopback" >&2
exec "$@"
