#!/usr/bin/env bash
# Runs a command in a MATE session of its own on a private X server: MATE's
# window manager (marco) and its settings daemon (mate-settings-daemon) on a
# private session bus, with MATE's default theme (Menta) or, with --dark,
# BlackMATE for the controls and the window frames, as MATE's Appearance
# preferences set it. See support/gtk_desktop_session.sh for what it exports;
# DESKTOP_OTHER_GTK_THEME is the theme not chosen.
# Usage: with_mate.sh [--dark] COMMAND...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
theme=Menta other=BlackMATE settings=()
if [[ "${1:-}" == "--dark" ]]; then
  shift
  theme=BlackMATE other=Menta
  settings=(org.mate.interface:gtk-theme="$theme" org.mate.Marco.general:theme="$theme")
fi
export DESKTOP_THEME_SETTING=org.mate.interface:gtk-theme DESKTOP_OTHER_GTK_THEME=$other
exec "$here/support/gtk_desktop_session.sh" MATE "$theme" "marco --sm-disable" \
  mate-settings-daemon "${settings[@]}" -- "$@"
