#!/usr/bin/env bash
# Runs a command against a private X server of its own: no window manager,
# no clipboard manager, the bare desktop the clipboard has to survive on.
# Exports DISPLAY and DISPLAY_SERVER_PID (the server's process).
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x800x24 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 10 display <"$fifo"
export DISPLAY=":$display" DISPLAY_SERVER_PID=$xvfb
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
"$@"
