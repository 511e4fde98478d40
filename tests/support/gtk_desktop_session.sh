#!/usr/bin/env bash
# The X11 session of a GTK desktop on a private X server (Xvfb) of its own:
# a private session bus, a home and XDG directories of the session's own,
# the desktop's appearance written with gsettings as its own settings panel
# writes it, then its window manager and its settings daemon. The command
# runs once the window manager has claimed the display and a GTK 3 client
# sees the theme the daemon announces.
# Usage: gtk_desktop_session.sh DESKTOP THEME WM DAEMON [SCHEMA:KEY=VALUE...] -- COMMAND...
#   DESKTOP: XDG_CURRENT_DESKTOP; THEME: the GTK theme the settings name;
#   WM, DAEMON: each a command line (split on spaces).
# Exports DISPLAY, DISPLAY_SERVER_PID (the X server's process),
# DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR, HOME, XDG_CONFIG_HOME,
# XDG_CACHE_HOME, XDG_DATA_HOME, XDG_CURRENT_DESKTOP and DESKTOP_GTK_THEME
# (THEME), and DESKTOP_THEME_SETTING (SCHEMA:KEY of the GTK theme) and
# DESKTOP_OTHER_GTK_THEME where the caller set them. The window manager's and the daemon's output goes to
# $SESSION_LOG_DIR/wm.log and daemon.log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
desktop=$1 theme=$2 wm=$3 daemon=$4
shift 4
settings=()
while [[ $# -gt 0 && "$1" != "--" ]]; do settings+=("$1"); shift; done
[[ "${1:-}" == "--" ]] || { echo "usage: $0 DESKTOP THEME WM DAEMON [SETTING...] -- COMMAND..." >&2; exit 2; }
shift
# Named by the desktop's first name alone: the accessibility bus cannot put
# its socket in a path with a colon.
name=${desktop%%:*}
session=$(mktemp -d "/tmp/status-${name,,}.XXXXXX")
trap 'rm -rf "$session"' EXIT
mkdir -m 700 "$session/runtime"
# A sanitizer build's programs report under the caller's rules; the
# desktop's harness names its theme's setting and its other theme.
pass=()
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS DESKTOP_THEME_SETTING \
  DESKTOP_OTHER_GTK_THEME; do
  [[ -n "${!name:-}" ]] && pass+=("$name=${!name}")
done
# The bus and the services it starts log to a file of their own; the command
# keeps the caller's output (as descriptors 3 and 4 until it starts).
# The bus starts the settings store (dconf) with its own environment: the
# session's home must be set before it, or the desktop's settings would land
# in the caller's.
"$here/../with_xvfb.sh" bash -c '
  session=$1 here=$2; shift 2
  exec env -i PATH="$PATH" LANG=C.UTF-8 DISPLAY="$DISPLAY" DISPLAY_SERVER_PID="$DISPLAY_SERVER_PID" \
    HOME="$session" XDG_RUNTIME_DIR="$session/runtime" XDG_CONFIG_HOME="$session/config" \
    XDG_CACHE_HOME="$session/cache" XDG_DATA_HOME="$session/data" SESSION_LOG_DIR="$session" \
    HERE="$here" "$@"
' _ "$session" "$here" "${pass[@]}" XDG_CURRENT_DESKTOP="$desktop" DESKTOP_GTK_THEME="$theme" \
  WM="$wm" DAEMON="$daemon" \
  dbus-run-session -- bash -c '
  set -euo pipefail
  exec >&3 2>&4 3>&- 4>&-
  count=$1; shift
  settings=("${@:1:$count}"); shift "$count"
  for setting in "${settings[@]}"; do
    schema=${setting%%:*} rest=${setting#*:}
    timeout 10 gsettings set "$schema" "${rest%%=*}" "${rest#*=}" ||
      { echo "gsettings could not set $setting" >&2; exit 1; }
  done
  started=()
  stop() { for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done; }
  trap stop EXIT
  $WM >"$SESSION_LOG_DIR/wm.log" 2>&1 &
  started+=($!)
  "$HERE/window_manager_ready.sh" || { cat "$SESSION_LOG_DIR/wm.log" >&2; exit 1; }
  $DAEMON >"$SESSION_LOG_DIR/daemon.log" 2>&1 &
  started+=($!)
  /usr/bin/python3 "$HERE/gtk_theme_ready.py" "$DESKTOP_GTK_THEME" ||
    { cat "$SESSION_LOG_DIR/daemon.log" >&2; exit 1; }
  "$@"
' _ "${#settings[@]}" "${settings[@]}" "$@" 3>&1 4>&2 >"$session/bus.log" 2>&1 || {
  status=$?
  # Whatever kept the session from starting is in the bus's log.
  tail -n 20 "$session/bus.log" >&2
  exit "$status"
}
