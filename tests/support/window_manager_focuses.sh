#!/usr/bin/env bash
# Waits until the window manager gives a window mapped now the focus, for at
# most 20 seconds. A manager claims the display (window_manager_ready.sh)
# before it takes over mapping, and one mapped in between is taken in later
# without the focus: on a loaded machine xfwm4 left the first window of its
# session so. A probe window is shown until one is focused, each for at most
# 2 seconds.
source "$(dirname "$0")/deadline.sh"
focused_probe() {
  local probe id tries
  xev -name status-focus-probe -geometry 20x20 >/dev/null 2>&1 &
  probe=$!
  for ((tries = 0; tries < 40; tries++)); do
    id=$(xdotool search --name '^status-focus-probe$' 2>/dev/null | head -n 1)
    [[ -n $id && $(xdotool getactivewindow 2>/dev/null) == "$id" ]] && break
    sleep 0.05
  done
  kill "$probe" 2>/dev/null
  wait "$probe" 2>/dev/null
  ((tries < 40)) || { echo "no probe window was focused" >&2; return 1; }
}
within 20 "a window manager focusing new windows on $DISPLAY" - focused_probe
