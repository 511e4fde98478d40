#!/usr/bin/env bash
# Runs a command in a Cinnamon session of its own on a private X server:
# Cinnamon's window manager (muffin) and its settings daemon (csd-xsettings)
# on a private session bus, with Cinnamon's default theme (Adwaita, as
# Debian ships it) or, with --dark, the dark one set as Cinnamon's Themes
# panel sets it. See support/gtk_desktop_session.sh for what it exports.
# Usage: with_cinnamon.sh [--dark] COMMAND...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
theme=Adwaita settings=()
if [[ "${1:-}" == "--dark" ]]; then
  shift
  theme=Adwaita-dark
  settings=(org.cinnamon.desktop.interface:gtk-theme="$theme"
            org.cinnamon.desktop.wm.preferences:theme="$theme")
fi
exec "$here/support/gtk_desktop_session.sh" X-Cinnamon "$theme" "muffin --sm-disable" \
  /usr/lib/x86_64-linux-gnu/cinnamon-settings-daemon/csd-xsettings "${settings[@]}" -- "$@"
