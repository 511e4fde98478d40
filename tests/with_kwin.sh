#!/usr/bin/env bash
# Runs a command inside a headless KDE Wayland session of its own: KDE's
# compositor (KWin, on a virtual framebuffer) with its Xwayland on a private
# session bus, no clipboard manager, everything as one user (as root:
# nobody), as scripts/screenshots starts it. KWin's binary carries a file
# capability that a container may refuse to grant on exec; a copy without
# it runs the same. Exports WAYLAND_DISPLAY, DISPLAY, XDG_RUNTIME_DIR,
# DBUS_SESSION_BUS_ADDRESS, XDG_CURRENT_DESKTOP, DISPLAY_SERVER_PID (the
# compositor's process) and KWIN_LOG, where a line "js: window added
# APP_ID" says that a window was mapped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
session=$(mktemp -d /tmp/status-kwin.XXXXXX)
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown nobody:nogroup "$session"
  mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
  # The command runs as nobody, who must reach the tree it runs from.
  "$here/support/tree_for_user.sh" "$(cd "$here/.." && pwd)" "${as_user[@]}"
fi
cleanup() { rm -rf "$session"; }
trap cleanup EXIT
cp /usr/bin/kwin_wayland "$session/kwin_wayland"
cat >"$session/first-client" <<CLIENT
#!/bin/sh
echo "\$DISPLAY" >"$session/display.tmp" && mv "$session/display.tmp" "$session/display"
exec sleep infinity
CLIENT
chmod +x "$session/first-client"
cat >"$session/watch.js" <<'JS'
workspace.clientAdded.connect(function (window) {
  print("window added " + window.resourceClass);
});
JS
# A sanitizer build's programs report under the caller's rules.
pass=()
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
  [[ -n "${!name:-}" ]] && pass+=("$name=${!name}")
done
"${as_user[@]}" env -i PATH="$PATH" HOME="$session" XDG_RUNTIME_DIR="$session" LANG=C.UTF-8 \
  SESSION="$session" HERE="$here" "${pass[@]}" dbus-run-session -- bash -c '
  set -euo pipefail
  source "$HERE/support/deadline.sh"
  # Its first client names the Xwayland it started.
  QT_LOGGING_RULES="kwin_scripting=true" "$SESSION/kwin_wayland" --virtual --xwayland \
    --width 1280 --height 800 --socket wayland-0 "$SESSION/first-client" \
    >"$SESSION/kwin.log" 2>&1 &
  kwin=$!
  # KWin stopped by force leaves its X display behind: its lock names a
  # process of this namespace, which no later run can tell dead.
  stop() {
    kill -KILL "$kwin" 2>/dev/null || true
    wait "$kwin" 2>/dev/null || true
    if [[ "${DISPLAY:-}" =~ ^:([0-9]+)$ ]]; then
      rm -f "/tmp/.X${BASH_REMATCH[1]}-lock" "/tmp/.X11-unix/X${BASH_REMATCH[1]}"
    fi
  }
  trap stop EXIT
  WATCHED=("kwin $kwin")
  WATCHED_LOGS=("$SESSION/kwin.log")
  within 40 "KWin'"'"'s Wayland and X displays" "$kwin" test -S "$SESSION/wayland-0" -a -s "$SESSION/display" ||
    exit 1
  dbus-send --session --reply-timeout=10000 --print-reply --dest=org.kde.KWin /Scripting \
    org.kde.kwin.Scripting.loadScript string:"$SESSION/watch.js" string:watch >/dev/null
  dbus-send --session --reply-timeout=10000 --print-reply --dest=org.kde.KWin /Scripting \
    org.kde.kwin.Scripting.start >/dev/null
  export DISPLAY=$(cat "$SESSION/display")
  export WAYLAND_DISPLAY=wayland-0 XDG_CURRENT_DESKTOP=KDE DISPLAY_SERVER_PID=$kwin
  export KWIN_LOG="$SESSION/kwin.log"
  unset XDG_SESSION_TYPE
  "$@"
' _ "$@"
