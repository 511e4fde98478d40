#!/usr/bin/env bash
# Runs a command in a MATE session of its own on a private X server: MATE's
# window manager (marco) and its settings daemon (mate-settings-daemon) on a
# private session bus, with MATE's default theme (Menta) or, with --dark,
# BlackMATE for the controls and the window frames, as MATE's Appearance
# preferences set it. See support/gtk_desktop_session.sh for what it exports.
# Usage: with_mate.sh [--dark] COMMAND...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
theme=Menta settings=()
if [[ "${1:-}" == "--dark" ]]; then
  shift
  theme=BlackMATE
  settings=(org.mate.interface:gtk-theme="$theme" org.mate.Marco.general:theme="$theme")
fi
exec "$here/support/gtk_desktop_session.sh" MATE "$theme" "marco --sm-disable" \
  mate-settings-daemon "${settings[@]}" -- "$@"
