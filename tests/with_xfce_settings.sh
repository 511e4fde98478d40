#!/usr/bin/env bash
# Runs a command under an Xfce desktop's own window manager and settings
# daemon: a private X server with xfwm4 (no compositor) and xfsettingsd,
# which serves the settings of xfconf (on a private session bus, kept in a
# private home) to every GTK client over XSETTINGS. The command sets the
# theme and the font as Xfce's settings do (xfconf-query) and chooses
# XDG_CURRENT_DESKTOP itself. Exports HOME, XDG_RUNTIME_DIR and
# DBUS_SESSION_BUS_ADDRESS besides what with_xvfb.sh does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d /tmp/status-xfce.XXXXXX)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home \
  "$here/with_xvfb.sh" dbus-run-session -- bash -c '
  set -euo pipefail
  here=$1
  shift
  xfwm4 --compositor=off >"$HOME/xfwm4.log" 2>&1 &
  "$here/support/window_manager_ready.sh"
  "$here/support/window_manager_focuses.sh"
  xfsettingsd --no-daemon >"$HOME/xfsettingsd.log" 2>&1 &
  "$@"
' _ "$here" "$@"
