#!/usr/bin/env bash
# Runs a command against a headless weston of its own, a compositor that
# draws no window frames (clients draw their own), on a private session bus
# with the accessibility bus switched on. Exports WAYLAND_DISPLAY and
# XDG_RUNTIME_DIR for the command; no X display.
set -euo pipefail
source "$(dirname "$0")/support/deadline.sh"
runtime=$(mktemp -d /tmp/status-weston.XXXXXX)
chmod 700 "$runtime"
weston_pid=
cleanup() {
  [[ -n "$weston_pid" ]] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
weston --backend=headless-backend.so --socket=wayland-status --width=1280 --height=800 \
  --idle-time=0 >"$runtime/weston.log" 2>&1 &
weston_pid=$!
WATCHED=("weston $weston_pid")
WATCHED_LOGS=("$runtime/weston.log")
within 20 "weston's Wayland socket" "$weston_pid" test -S "$runtime/wayland-status" || exit 1
export WAYLAND_DISPLAY=wayland-status
unset DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP
dbus-run-session -- bash -c '
  set -euo pipefail
  timeout 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
  "$@"
' _ "$@"
