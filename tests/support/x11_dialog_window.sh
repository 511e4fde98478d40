#!/usr/bin/env bash
# Prints the X window id of the mapped dialog, waiting at most 10 seconds.
# Asked anew until then: xdotool's search ends with an X error when a window
# it walks goes away under it, as a starting toolkit's windows do.
for _ in $(seq 500); do
  window=$(timeout 5 xdotool search --onlyvisible --name "^Velmarine Local$" 2>/dev/null | head -1)
  [[ -n "$window" ]] && { echo "$window"; exit 0; }
  sleep 0.02
done
echo "no dialog window on $DISPLAY" >&2
exit 1
