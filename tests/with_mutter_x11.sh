#!/usr/bin/env bash
# Runs a command inside a headless GNOME on Xorg session of its own: the
# session with_mutter.sh starts, with mutter as the window and compositing
# manager of a private X server and no Wayland display.
set -euo pipefail
COMPOSITOR=mutter-x11 exec "$(dirname "$0")/with_mutter.sh" "$@"
