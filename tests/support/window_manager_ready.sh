#!/usr/bin/env bash
# Waits until a window manager has claimed the X display (its check window is
# on the root window: xprop then prints a window id, and otherwise "no such
# atom on any window"), for at most 10 seconds.
for _ in $(seq 200); do
  timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #' && exit 0
  sleep 0.05
done
echo "no window manager on $DISPLAY" >&2
exit 1
