#!/usr/bin/env bash
# Runs a command inside a headless GNOME Shell session of its own: the
# session with_mutter.sh starts, with the whole shell as its compositor, as
# GNOME users run it.
set -euo pipefail
COMPOSITOR=gnome-shell exec "$(dirname "$0")/with_mutter.sh" "$@"
