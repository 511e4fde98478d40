#!/usr/bin/env bash
# Runs a command inside a headless Wayland session of its own: a wlroots
# compositor (sway) with Xwayland, no clipboard manager. The compositor
# refuses to run as root, so as root it runs as nobody. Exports
# WAYLAND_DISPLAY (a path), DISPLAY (its Xwayland), SWAYSOCK, an
# XDG_RUNTIME_DIR of the caller's own and DISPLAY_SERVER_PID (the
# compositor's process).
set -euo pipefail
source "$(dirname "$0")/support/deadline.sh"
session=$(mktemp -d /tmp/status-sway.XXXXXX)
runtime=$(mktemp -d /tmp/status-runtime.XXXXXX)
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown nobody:nogroup "$session"
fi
cat >"$session/config" <<CONFIG
xwayland enable
exec sh -c 'echo "\$DISPLAY" >"$session/display"'
CONFIG
"${as_user[@]}" env -i PATH="$PATH" HOME="$session" XDG_RUNTIME_DIR="$session" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$session/config" >"$session/sway.log" 2>&1 &
sway=$!
cleanup() {
  kill "$sway" 2>/dev/null || true
  wait "$sway" 2>/dev/null || true
  rm -rf "$session" "$runtime"
}
trap cleanup EXIT
ready() {
  [[ -s "$session/display" ]] && compgen -G "$session/wayland-*[0-9]" >/dev/null &&
    compgen -G "$session/sway-ipc.*.sock" >/dev/null
}
WATCHED=("sway $sway")
WATCHED_LOGS=("$session/sway.log")
within 20 "sway's Wayland, X and control sockets" "$sway" ready || exit 1
WAYLAND_DISPLAY=$(compgen -G "$session/wayland-*[0-9]" | head -1)
DISPLAY=$(cat "$session/display")
SWAYSOCK=$(compgen -G "$session/sway-ipc.*.sock" | head -1)
XDG_RUNTIME_DIR=$runtime
DISPLAY_SERVER_PID=$sway
export WAYLAND_DISPLAY DISPLAY SWAYSOCK XDG_RUNTIME_DIR DISPLAY_SERVER_PID
unset XDG_SESSION_TYPE
# Xwayland admits only the compositor's user; let ours in as well.
"${as_user[@]}" env -i DISPLAY="$DISPLAY" timeout 10 xhost "+si:localuser:$(id -un)" >/dev/null
"$@"
