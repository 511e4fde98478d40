#!/usr/bin/env bash
# Prints the X window id of the mapped dialog, waiting at most 10 seconds.
# Asked anew until then: xdotool's search ends with an X error when a window
# it walks goes away under it, as a starting toolkit's windows do.
source "$(dirname "$0")/deadline.sh"
found() {
  local window
  window=$(timeout 2 xdotool search --onlyvisible --name "^Velmarine Local$" | head -1)
  [[ -n "$window" ]] && echo "$window"
}
within 10 "the dialog's window on $DISPLAY" - found
