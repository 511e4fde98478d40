#!/usr/bin/env bash
# Waits until a window manager has claimed the X display (its check window is
# on the root window: xprop then prints a window id, and otherwise "no such
# atom on any window"), for at most 10 seconds.
source "$(dirname "$0")/deadline.sh"
claimed() { timeout 2 xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id #'; }
within 10 "a window manager on $DISPLAY" - claimed
