#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only loopback up, so
# that a real service or another copy of the suite on the brand's port changes
# nothing, and in a mount namespace of its own, where a harness may make the
# tree reachable for the unprivileged user its compositor runs as without
# changing a permission on disk. As root the namespaces are the system's; as
# anyone else they come with an unprivileged user namespace, in which the
# caller is root only long enough to bring loopback up and is then itself
# again. Where the kernel allows neither, the command runs as it is, and the
# tests that need the brand's port say so if it is taken.
set -euo pipefail
if [[ "${STATUS_PRIVATE_NETWORK:-}" == inside ]]; then
  unset STATUS_PRIVATE_NETWORK
  ip link set lo up
  [[ -n "${STATUS_CALLER_UID:-}" ]] || exec "$@"
  user=$STATUS_CALLER_UID group=$STATUS_CALLER_GID
  unset STATUS_CALLER_UID STATUS_CALLER_GID
  exec unshare --map-user="$user" --map-group="$group" -- "$@"
fi
namespaces=(--net --mount)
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
