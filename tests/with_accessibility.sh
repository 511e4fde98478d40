#!/usr/bin/env bash
# Runs a command as under a screen reader: a private X server with a window
# manager, a private session bus with the accessibility bus on it, and
# accessibility switched on the way a screen reader does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/with_xvfb.sh" dbus-run-session -- bash -c '
  set -euo pipefail
  openbox --sm-disable >/dev/null 2>&1 &
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null
  "$@"
' _ "$@"
