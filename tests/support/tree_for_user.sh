#!/usr/bin/env bash
# Usage: tree_for_user.sh TREE AS-USER...: lets the user that the command
# prefix AS-USER runs as (setpriv ... nobody) reach TREE, the tree a session
# runs from, without a permission changed on disk. A clone in a private
# directory (under /root, say) is shown through a view of the run's own: in
# its private mount namespace, the highest directory above the tree that the
# user may not pass through is covered by an empty one that leads only to
# the tree.
set -euo pipefail
tree=$1
shift
blocked=
dir=$tree
while [[ "$dir" != / ]]; do
  dir=$(dirname "$dir")
  "$@" test -x "$dir" || blocked=$dir
done
[[ -n "$blocked" ]] || exit 0
if [[ "${STATUS_PRIVATE_MOUNTS:-}" != 1 ]]; then
  echo "$(basename "$0"): the session's user cannot reach $tree; run the suite through" \
    "tests/private_network.sh (as ctest does), or from a clone that user can reach" >&2
  exit 1
fi
exec {held}<"$tree"
mount -t tmpfs -o mode=0755 status-tree "$blocked"
mkdir -p "$tree"
mount --no-canonicalize --bind "/proc/self/fd/$held" "$tree"
