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
# Each wait below has its deadline; past it the session fails on the
# caller's standard error saying what the compositor is doing.
source "$HERE/support/deadline.sh"
REPORT_FD=4
WATCHED_LOGS=("$SESSION/mutter.log")
# For the harness's own test: a command run with the compositor's process
# as its argument once it has been started.
started_hook() {
  [[ -z "${COMPOSITOR_STARTED_HOOK:-}" ]] || bash -c "$COMPOSITOR_STARTED_HOOK" hook "$1"
}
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
  WATCHED=("system-bus $!")
  within 20 "the private system bus" $! test -S "$SESSION/system_bus_socket" || exit 1
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$SESSION/system_bus_socket"
  shell_call() {
    gdbus call --session --timeout 5 --dest org.gnome.Shell --object-path /org/gnome/Shell \
      --method org.freedesktop.DBus.Properties."$@"
  }
  # Up once the shell has taken its name on the bus.
  shell_on_bus() {
    [[ -S "$SESSION/wayland-0" ]] || { echo "no Wayland socket yet" >&2; return 1; }
    gdbus call --session --timeout 5 --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.GetNameOwner org.gnome.Shell >/dev/null
  }
  overview_is() {
    local now
    now=$(shell_call Get org.gnome.Shell OverviewActive) && [[ $now == "(<$1>,)" ]]
  }
  xwayland_named() {
    grep -q 'Using public X11 display' "$SESSION/mutter.log" || { echo "no Xwayland in the log yet" >&2; return 1; }
  }
  # The shell forks its input-method daemon at start-up and again once its
  # Xwayland is up, running script in the fork before the exec; that child
  # can wait for ever on a lock another of the shell's threads held at the
  # fork, and the shell for ever on the child. Such a child is still the
  # shell's own binary.
  unexecuted_child() {
    local child
    for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
      [[ $(readlink "/proc/$child/exe") == "$(readlink "/proc/$1/exe")" ]] && { echo "$child"; return 0; }
    done
    return 1
  }
  spawns_done() {
    local child
    ! child=$(unexecuted_child "$shell") || { echo "the shell's fork $child has not run its program" >&2; return 1; }
  }
  start_shell() {
    MUTTER_DEBUG=window-state,focus,placement \
      gnome-shell --headless --wayland --virtual-monitor "${MUTTER_MONITOR:-1280x800}" >"$SESSION/mutter.log" 2>&1 &
    shell=$!
    pids+=($shell)
    WATCHED=("gnome-shell $shell")
    started_hook "$shell"
    within 40 "gnome-shell on the session bus" "$shell" shell_on_bus || return 1
    # The shell starts in its overview; a user's first window leaves it, as
    # here the session does before anything runs.
    within 40 "gnome-shell in its overview" "$shell" overview_is true || return 1
    shell_call Set org.gnome.Shell OverviewActive "<false>" >/dev/null || true
    within 40 "gnome-shell out of its overview" "$shell" overview_is false || return 1
    within 40 "gnome-shell's Xwayland" "$shell" xwayland_named || return 1
    within 40 "gnome-shell's forks at start-up to run their programs" "$shell" spawns_done || return 1
  }
  # A shell stuck so is ended, its child first, each by its process, and
  # another started once; stuck in anything else, or again, the session fails.
  if ! start_shell; then
    stuck=$(unexecuted_child "$shell") || exit 1
    echo "harness: gnome-shell $shell is stuck at start-up on its fork $stuck; starting another" >&4
    for child in $(cat /proc/"$shell"/task/*/children 2>/dev/null); do kill -KILL "$child" 2>/dev/null || true; done
    kill -KILL "$shell" 2>/dev/null || true
    wait "$shell" 2>/dev/null || true
    unset 'pids[-1]'
    for number in $(sed -n 's/.*Using public X11 display :\([0-9]*\).*/\1/p;s/.*(using :\([0-9]*\) for managed services).*/\1/p' \
      "$SESSION/mutter.log"); do
      rm -f "/tmp/.X$number-lock" "/tmp/.X11-unix/X$number"
    done
    # And its Xwayland's cookie, which the next one's would otherwise follow.
    rm -f "$SESSION/wayland-0" "$SESSION/wayland-0.lock" "$SESSION"/.mutter-Xwaylandauth.*
    mv "$SESSION/mutter.log" "$SESSION/mutter-stuck.log"
    start_shell || exit 1
  fi
  compositor=$shell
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
  WATCHED=("Xvfb $compositor")
  WATCHED_LOGS+=("$SESSION/xvfb.log")
  within 10 "Xvfb's display number" "$compositor" test -s "$SESSION/display.tmp" || exit 1
  export DISPLAY=":$(head -1 "$SESSION/display.tmp")"
  MUTTER_DEBUG=window-state,focus,placement mutter --x11 --replace >"$SESSION/mutter.log" 2>&1 &
  mutter=$!
  pids+=($mutter)
  WATCHED+=("mutter $mutter")
  started_hook "$mutter"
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
  WATCHED=("mutter $mutter")
  started_hook "$mutter"
  within 40 "mutter's Wayland and X displays" "$mutter" \
    test -s "$SESSION/display" -a -S "$SESSION/wayland-0" || exit 1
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
WATCHED+=("remote-control $remote")
WATCHED_LOGS+=("$SESSION/remote.log")
within 40 "the remote-control session" "$remote" test -e "$SESSION/remote-ready" || exit 1
unset XDG_SESSION_TYPE
"$@" >&3 2>&4
