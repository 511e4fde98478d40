#!/usr/bin/env bash
# Runs a command in a Cinnamon session of its own on a private X server:
# Cinnamon's window manager (muffin) and its settings daemon (csd-xsettings)
# on a private session bus, with Cinnamon's default theme (Adwaita, as
# Debian ships it) or, with --dark, the dark one set as Cinnamon's Themes
# panel sets it. See support/gtk_desktop_session.sh for what it exports;
# DESKTOP_OTHER_GTK_THEME is the theme not chosen.
# Usage: with_cinnamon.sh [--dark] COMMAND...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
theme=Adwaita other=Adwaita-dark settings=()
if [[ "${1:-}" == "--dark" ]]; then
  shift
  theme=Adwaita-dark other=Adwaita
  settings=(org.cinnamon.desktop.interface:gtk-theme="$theme"
            org.cinnamon.desktop.wm.preferences:theme="$theme")
fi
export DESKTOP_THEME_SETTING=org.cinnamon.desktop.interface:gtk-theme DESKTOP_OTHER_GTK_THEME=$other
exec "$here/support/gtk_desktop_session.sh" X-Cinnamon "$theme" "muffin --sm-disable" \
  /usr/lib/x86_64-linux-gnu/cinnamon-settings-daemon/csd-xsettings "${settings[@]}" -- "$@"
