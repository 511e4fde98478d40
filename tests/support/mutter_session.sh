#!/usr/bin/env bash
# The inside of with_mutter.sh, on its private session bus: starts the
# compositor (and PipeWire for its screen casts), waits for it and its
# Xwayland, starts the remote-control client, then runs the command.
set -euo pipefail
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
pipewire >"$SESSION/pipewire.log" 2>&1 &
pids+=($!)
wireplumber >"$SESSION/wireplumber.log" 2>&1 &
pids+=($!)
MUTTER_DEBUG=window-state,focus,placement \
  mutter --headless --wayland --virtual-monitor 1280x800 -- \
  sh -c 'printf "%s\n%s\n" "$DISPLAY" "$XAUTHORITY" >"$SESSION/display.tmp" &&
         mv "$SESSION/display.tmp" "$SESSION/display" && exec sleep infinity' \
  >"$SESSION/mutter.log" 2>&1 &
mutter=$!
pids+=($mutter)
for _ in $(seq 300); do
  [[ -s "$SESSION/display" && -S "$SESSION/wayland-0" ]] && break
  kill -0 "$mutter" 2>/dev/null || { cat "$SESSION/mutter.log" >&2; exit 1; }
  sleep 0.05
done
[[ -s "$SESSION/display" ]] || { echo "mutter did not start" >&2; cat "$SESSION/mutter.log" >&2; exit 1; }
export DISPLAY=$(sed -n 1p "$SESSION/display")
# Any client of this user may use the X display, without the cookie.
XAUTHORITY=$(sed -n 2p "$SESSION/display") xhost "+si:localuser:$(id -un)" >/dev/null
export WAYLAND_DISPLAY="$SESSION/wayland-0" XDG_CURRENT_DESKTOP=GNOME
export MUTTER_LOG="$SESSION/mutter.log" MUTTER_KEYS="$SESSION/keys"
mkfifo "$MUTTER_KEYS"
/usr/bin/python3 "$HERE/support/mutter_remote.py" "$MUTTER_KEYS" "$SESSION/remote-ready" \
  >"$SESSION/remote.log" 2>&1 &
remote=$!
pids+=($remote)
for _ in $(seq 200); do
  [[ -e "$SESSION/remote-ready" ]] && break
  kill -0 "$remote" 2>/dev/null || { cat "$SESSION/remote.log" >&2; exit 1; }
  sleep 0.05
done
[[ -e "$SESSION/remote-ready" ]] || { echo "no remote-control session" >&2; cat "$SESSION/remote.log" >&2; exit 1; }
unset XDG_SESSION_TYPE
"$@"
