#!/usr/bin/env bash
# Runs a command against a private X server of its own: no window manager,
# no clipboard manager, the bare desktop the clipboard has to survive on.
# Exports DISPLAY and DISPLAY_SERVER_PID (the server's process).
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x800x24 3>"$fifo" 2>/dev/null &
xvfb=$!
display=
cleanup() {
  # A server killed under the command (as the fault tests do) leaves its lock
  # and socket behind; while they stand, no other server can have taken the
  # number.
  if [[ -n "$display" && "$(ps -o stat= -p "$xvfb")" != [RSD]* ]]; then
    rm -f "/tmp/.X$display-lock" "/tmp/.X11-unix/X$display"
  fi
  kill "$xvfb" 2>/dev/null || true
  rm -f "$fifo"
}
trap cleanup EXIT
read -r -t 10 display <"$fifo" || { echo "Xvfb named no display within 10 s" >&2; exit 1; }
export DISPLAY=":$display" DISPLAY_SERVER_PID=$xvfb
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
"$@"
