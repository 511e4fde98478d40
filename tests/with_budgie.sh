#!/usr/bin/env bash
# Runs a command in a Budgie session of its own on a private X server:
# Budgie's window manager (budgie-wm) and the settings daemon Budgie runs
# (GNOME's gsd-xsettings) on a private session bus, XDG_CURRENT_DESKTOP as
# Budgie's session names it, with GTK's default theme (Adwaita) or, with
# --dark, Adwaita-dark set as Budgie's settings (Style, Widgets) set it. See
# support/gtk_desktop_session.sh for what it exports; DESKTOP_OTHER_GTK_THEME
# is the theme not chosen.
# Usage: with_budgie.sh [--dark] COMMAND...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
theme=Adwaita other=Adwaita-dark settings=()
if [[ "${1:-}" == "--dark" ]]; then
  shift
  theme=Adwaita-dark other=Adwaita
  settings=(org.gnome.desktop.interface:gtk-theme="$theme")
fi
export DESKTOP_THEME_SETTING=org.gnome.desktop.interface:gtk-theme DESKTOP_OTHER_GTK_THEME=$other
# Its window manager starts only when told the session is an X11 one.
exec "$here/support/gtk_desktop_session.sh" Budgie:GNOME "$theme" \
  "env XDG_SESSION_TYPE=x11 budgie-wm --sm-disable" \
  /usr/libexec/gsd-xsettings "${settings[@]}" -- "$@"
