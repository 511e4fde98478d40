#!/usr/bin/env bash
# The inside of with_mutter.sh, on its private session bus: starts the
# compositor, mutter or the whole GNOME Shell (and PipeWire for its screen
# casts), waits for it and its Xwayland (or, with mutter-x11, starts the X
# server mutter manages), starts the remote-control client, then runs the
# command.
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
  # What the compositor may leave of its X display. Its lock names a process
  # of this run's namespace, which no later run can tell dead from its own.
  # Mutter holds a second display for its own services.
  local number public=${DISPLAY:-}
  for number in ${public#:} $(sed -n 's/.*(using :\([0-9]*\) for managed services).*/\1/p' \
    "$SESSION/mutter.log" 2>/dev/null); do
    [[ "$number" =~ ^[0-9]+$ ]] && rm -f "/tmp/.X$number-lock" "/tmp/.X11-unix/X$number"
  done
}
trap cleanup EXIT
pipewire >"$SESSION/pipewire.log" 2>&1 &
pids+=($!)
wireplumber >"$SESSION/wireplumber.log" 2>&1 &
pids+=($!)
if [[ $COMPOSITOR == gnome-shell ]]; then
  # The shell asks the system bus for the seat and the like; an empty private
  # one answers that nothing is there.
  cat >"$SESSION/system.conf" <<CONF
<busconfig>
  <type>system</type>
  <listen>unix:path=$SESSION/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --nofork --config-file="$SESSION/system.conf" >"$SESSION/system-bus.log" 2>&1 &
  pids+=($!)
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$SESSION/system_bus_socket"
  for _ in $(seq 200); do [[ -S "$SESSION/system_bus_socket" ]] && break; sleep 0.05; done
  MUTTER_DEBUG=window-state,focus,placement \
    gnome-shell --headless --wayland --virtual-monitor "${MUTTER_MONITOR:-1280x800}" >"$SESSION/mutter.log" 2>&1 &
  shell=$!
  compositor=$shell
  pids+=($shell)
  # Up once the shell has taken its name on the bus.
  for _ in $(seq 600); do
    [[ -S "$SESSION/wayland-0" ]] && gdbus call --session --timeout 5 --dest org.freedesktop.DBus \
      --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.GetNameOwner \
      org.gnome.Shell >/dev/null 2>&1 && break
    kill -0 "$shell" 2>/dev/null || { cat "$SESSION/mutter.log" >&4; exit 1; }
    sleep 0.05
  done
  [[ -S "$SESSION/wayland-0" ]] || { echo "gnome-shell did not start" >&4; cat "$SESSION/mutter.log" >&4; exit 1; }
  # The shell starts in its overview; a user's first window leaves it, as
  # here the session does before anything runs.
  shell_call() {
    gdbus call --session --timeout 5 --dest org.gnome.Shell --object-path /org/gnome/Shell \
      --method org.freedesktop.DBus.Properties."$@"
  }
  for _ in $(seq 200); do
    [[ $(shell_call Get org.gnome.Shell OverviewActive 2>/dev/null) == "(<true>,)" ]] && break
    sleep 0.05
  done
  shell_call Set org.gnome.Shell OverviewActive "<false>" >/dev/null
  for _ in $(seq 200); do
    [[ $(shell_call Get org.gnome.Shell OverviewActive) == "(<false>,)" ]] && break
    sleep 0.05
  done
  # Its Xwayland, as the log names it, and the cookie it made.
  export DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$SESSION/mutter.log")
  XAUTHORITY=$(compgen -G "$SESSION/.mutter-Xwaylandauth.*" | head -1) \
    timeout 10 xhost "+si:localuser:$(id -un)" >/dev/null
elif [[ $COMPOSITOR == mutter-x11 ]]; then
  # GNOME on Xorg: mutter as the X server's window and compositing manager.
  Xvfb -displayfd 5 -nolisten tcp -noreset -screen 0 "${MUTTER_MONITOR:-1280x800}x24" \
    5>"$SESSION/display.tmp" >"$SESSION/xvfb.log" 2>&1 &
  compositor=$!
  pids+=($compositor)
  for _ in $(seq 200); do
    [[ -s "$SESSION/display.tmp" ]] && break
    kill -0 "$compositor" 2>/dev/null || { cat "$SESSION/xvfb.log" >&4; exit 1; }
    sleep 0.05
  done
  export DISPLAY=":$(head -1 "$SESSION/display.tmp")"
  MUTTER_DEBUG=window-state,focus,placement mutter --x11 --replace >"$SESSION/mutter.log" 2>&1 &
  mutter=$!
  pids+=($mutter)
  "$HERE/support/window_manager_ready.sh" >&4 || { cat "$SESSION/mutter.log" >&4; exit 1; }
else
  MUTTER_DEBUG=window-state,focus,placement \
    mutter --headless --wayland --virtual-monitor "${MUTTER_MONITOR:-1280x800}" -- \
    sh -c 'printf "%s\n%s\n%s\n" "$DISPLAY" "$XAUTHORITY" $$ >"$SESSION/display.tmp" &&
           mv "$SESSION/display.tmp" "$SESSION/display" && exec sleep infinity' \
    >"$SESSION/mutter.log" 2>&1 &
  mutter=$!
  compositor=$mutter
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
fi
if [[ $COMPOSITOR == mutter-x11 ]]; then
  unset WAYLAND_DISPLAY
else
  export WAYLAND_DISPLAY="$SESSION/wayland-0"
fi
export XDG_CURRENT_DESKTOP=GNOME
export MUTTER_LOG="$SESSION/mutter.log" MUTTER_KEYS="$SESSION/keys" DISPLAY_SERVER_PID=$compositor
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
