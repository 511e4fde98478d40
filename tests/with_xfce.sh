#!/usr/bin/env bash
# Runs a command in an Xfce session of its own: a private X server, a private
# session bus, Xfce's settings store (xfconfd), its settings daemon
# (xfsettingsd, which serves the theme to GTK over XSETTINGS and is the
# session's clipboard manager) and its window manager (xfwm4). The theme is
# set as Xfce's settings do, through xfconf: XFCE_THEME, Greybird unless
# given (Greybird-dark for the dark one). Exports XDG_CURRENT_DESKTOP and a
# private XDG_RUNTIME_DIR and XDG_CONFIG_HOME, so that no setting outlives
# the run; and DISPLAY and DISPLAY_SERVER_PID from the X server's harness.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
home=$(mktemp -d /tmp/status-xfce.XXXXXX)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/runtime" "$home/config" "$home/cache"
chmod 700 "$home/runtime"
export XDG_RUNTIME_DIR=$home/runtime XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
export XDG_CURRENT_DESKTOP=XFCE XFCE_THEME=${XFCE_THEME:-Greybird}
"$here/with_xvfb.sh" dbus-run-session -- bash -c '
  set -euo pipefail
  here=$1
  shift
  # xfconfd starts on the private bus at the first query.
  for property in /Net/ThemeName:xsettings /general/theme:xfwm4; do
    timeout 10 xfconf-query -c "${property#*:}" -p "${property%:*}" -n -t string -s "$XFCE_THEME"
  done
  xfsettingsd --no-daemon --sm-client-disable >/dev/null 2>&1 &
  xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 &
  "$here/support/window_manager_ready.sh"
  "$here/support/window_manager_focuses.sh"
  /usr/bin/python3 "$here/support/xsettings_ready.py" "$XFCE_THEME"
  "$@"
' _ "$here" "$@"
