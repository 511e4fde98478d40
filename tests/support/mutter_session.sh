#!/usr/bin/env bash
# The inside of with_mutter.sh, on its private session bus: starts the
# compositor (and PipeWire for its screen casts), waits for it and its
# Xwayland, starts the remote-control client, then runs the command.
set -euo pipefail
pids=()
cleanup() {
  # The compositor's child outlives it.
  [[ -s "$SESSION/display" ]] && pids+=("$(sed -n 3p "$SESSION/display")")
  # Clients first, PipeWire last: mutter spins at exit once PipeWire has gone.
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    for _ in $(seq 40); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "${pids[i]}" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
trap cleanup EXIT
pipewire >"$SESSION/pipewire.log" 2>&1 &
pids+=($!)
wireplumber >"$SESSION/wireplumber.log" 2>&1 &
pids+=($!)
MUTTER_DEBUG=window-state,focus,placement \
  mutter --headless --wayland --virtual-monitor 1280x800 -- \
  sh -c 'printf "%s\n%s\n%s\n" "$DISPLAY" "$XAUTHORITY" $$ >"$SESSION/display.tmp" &&
         mv "$SESSION/display.tmp" "$SESSION/display" && exec sleep infinity' \
  >"$SESSION/mutter.log" 2>&1 &
mutter=$!
pids+=($mutter)
for _ in $(seq 300); do
  [[ -s "$SESSION/display" && -S "$SESSION/wayland-0" ]] && break
  kill -0 "$mutter" 2>/dev/null || { cat "$SESSION/mutter.log" >&4; exit 1; }
  sleep 0.05
done
[[ -s "$SESSION/display" ]] || { echo "mutter did not start" >&4; cat "$SESSION/mutter.log" >&4; exit 1; }
export DISPLAY=$(sed -n 1p "$SESSION/display")
# Any client of this user may use the X display, without the cookie.
XAUTHORITY=$(sed -n 2p "$SESSION/display") timeout 10 xhost "+si:localuser:$(id -un)" >/dev/null
export WAYLAND_DISPLAY="$SESSION/wayland-0" XDG_CURRENT_DESKTOP=GNOME
export MUTTER_LOG="$SESSION/mutter.log" MUTTER_KEYS="$SESSION/keys"
mkfifo "$MUTTER_KEYS"
/usr/bin/python3 "$HERE/support/mutter_remote.py" "$MUTTER_KEYS" "$SESSION/remote-ready" \
  >"$SESSION/remote.log" 2>&1 &
remote=$!
pids+=($remote)
for _ in $(seq 200); do
  [[ -e "$SESSION/remote-ready" ]] && break
  kill -0 "$remote" 2>/dev/null || { cat "$SESSION/remote.log" >&4; exit 1; }
  sleep 0.05
done
[[ -e "$SESSION/remote-ready" ]] || { echo "no remote-control session" >&4; cat "$SESSION/remote.log" >&4; exit 1; }
unset XDG_SESSION_TYPE
"$@" >&3 2>&4
