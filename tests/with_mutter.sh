#!/usr/bin/env bash
# Runs a command inside a headless GNOME Wayland session of its own: GNOME's
# compositor (mutter) with its Xwayland on a private session bus, PipeWire
# for its screen casts, keys through its remote-desktop interface, no
# clipboard manager. Everything runs as one user, as in a desktop session;
# as root that is nobody (the bus daemon needs a user with an account).
# Exports WAYLAND_DISPLAY (a path), DISPLAY, XDG_RUNTIME_DIR,
# DBUS_SESSION_BUS_ADDRESS, XDG_CURRENT_DESKTOP, and MUTTER_LOG (the
# compositor's log of windows placed, shown and focused), MUTTER_KEYS (write
# a key name and a newline to press it), MUTTER_SCREEN (PNG of the screen
# on each `shot FILE` line written to MUTTER_KEYS) and DISPLAY_SERVER_PID
# (the compositor's process) for the command.
# With COMPOSITOR=gnome-shell (as with_gnome_shell.sh sets it) the compositor
# is the whole shell, on a private system bus of its own as well, its
# overview left before the command runs. With COMPOSITOR=mutter-x11 (as
# with_mutter_x11.sh sets it) the session is GNOME on Xorg: mutter manages
# a private X server, no Wayland display is named, and DISPLAY_SERVER_PID is
# the X server's. The virtual monitor is
# MUTTER_MONITOR in size where that is set (1280x800). Each step of the
# session's start has a deadline (40 s at most); past it the run fails with
# what the compositor was doing. COMPOSITOR_STARTED_HOOK, where set, is run
# by bash with the compositor's process as $1 right after its start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
session=$(mktemp -d /tmp/status-mutter.XXXXXX)
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown nobody:nogroup "$session"
  # Xwayland wants its socket directory world-writable and sticky, whoever
  # made it first.
  mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
  # The whole session, the command included, runs as nobody, who must reach
  # the tree it runs from.
  "$here/support/tree_for_user.sh" "$(cd "$here/.." && pwd)" "${as_user[@]}"
fi
cleanup() { rm -rf "$session"; }
trap cleanup EXIT
# A sanitizer build's programs report under the caller's rules; the monitor
# is the caller's size; the harness's own test may hook the compositor's start.
pass=()
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS MUTTER_MONITOR \
  COMPOSITOR_STARTED_HOOK; do
  [[ -n "${!name:-}" ]] && pass+=("$name=${!name}")
done
# The bus and the services it starts log to a file of their own and do not
# hold the caller's output open; the command gets it as descriptors 3 and 4.
"${as_user[@]}" env -i PATH="$PATH" HOME="$session" XDG_RUNTIME_DIR="$session" \
  LANG=C.UTF-8 SESSION="$session" HERE="$here" COMPOSITOR="${COMPOSITOR:-mutter}" "${pass[@]}" \
  dbus-run-session -- bash "$here/support/mutter_session.sh" "$@" \
  3>&1 4>&2 >"$session/bus.log" 2>&1 || {
  status=$?
  # Whatever kept the session from starting is in the bus's log.
  tail -n 20 "$session/bus.log" >&2
  exit "$status"
}
