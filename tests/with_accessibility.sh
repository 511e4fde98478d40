#!/usr/bin/env bash
# Runs a command as under a screen reader: a private X server with a window
# manager, a private session bus with the accessibility bus on it, and
# accessibility switched on the way a screen reader does. Exports a private
# XDG_RUNTIME_DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The accessibility bus puts its socket in the runtime directory, or in the
# home directory shared by every session of the same user and display number.
runtime=$(mktemp -d /tmp/status-a11y.XXXXXX)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime "$here/with_xvfb.sh" dbus-run-session -- bash -c '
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
