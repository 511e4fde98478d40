#!/usr/bin/env bash
# Runs a command as under a screen reader: a private X server with a window
# manager, a private session bus with the accessibility bus on it, and
# accessibility switched on the way a screen reader does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/with_xvfb.sh" dbus-run-session -- bash -c '
  set -euo pipefail
  here=$1
  shift
  openbox --sm-disable >/dev/null 2>&1 &
  "$here/support/window_manager_ready.sh"
  timeout 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
  timeout 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null
  "$@"
' _ "$here" "$@"
