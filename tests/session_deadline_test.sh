#!/usr/bin/env bash
# A compositor that stops answering at start-up fails its session within a
# minute, saying so: the whole GNOME Shell and mutter alone, each stopped
# (SIGSTOP) as soon as its own binary runs, must end their harness with a
# failure that names the wait, the stopped process and its log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
failures=0
# The hook waits for the binary's exec: the pid is first the harness's fork.
hook='for _ in $(seq 1000); do
  [[ $(readlink "/proc/$1/exe") == */$NAME ]] && break; sleep 0.01; done
kill -STOP "$1"'
for row in "gnome-shell with_gnome_shell.sh gnome-shell on the session bus" \
           "mutter with_mutter.sh mutter's Wayland and X displays"; do
  read -r name harness wait <<<"$row"
  out=$(mktemp)
  start=$SECONDS
  status=0
  COMPOSITOR_STARTED_HOOK="NAME=$name; $hook" "$here/$harness" \
    sh -c 'echo "the command ran"' >"$out" 2>&1 || status=$?
  took=$((SECONDS - start))
  problems=()
  ((status != 0)) || problems+=("the harness succeeded")
  ((took <= 60)) || problems+=("it took $took s")
  for expected in "harness: $wait: not within 40 s" "$name (" "T (stopped)" \
    "mutter.log"; do
    grep -qF -- "$expected" "$out" || problems+=("no \"$expected\" in its output")
  done
  ! grep -q "the command ran" "$out" || problems+=("the command ran")
  if ((${#problems[@]})); then
    echo "FAIL: $name stopped at start-up: ${problems[*]}"
    sed 's/^/  | /' "$out"
    failures=$((failures + 1))
  else
    echo "ok: $name stopped at start-up failed in $took s (status $status)"
    sed 's/^/  | /' "$out"
  fi
  rm -f "$out"
done
exit $((failures > 0))
