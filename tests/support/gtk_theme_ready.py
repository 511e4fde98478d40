#!/usr/bin/python3
"""Waits until the desktop's settings daemon manages the display's settings
(it owns the XSETTINGS selection) and a GTK 3 client sees THEME as its theme,
for at most 10 seconds.

Usage: gtk_theme_ready.py THEME
"""
import ctypes
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

theme = sys.argv[1]
Gtk.init([])
settings = Gtk.Settings.get_default()
xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XInternAtom.restype = ctypes.c_ulong
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XGetSelectionOwner.restype = ctypes.c_ulong
xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
display = xlib.XOpenDisplay(None)
# GTK's own default theme is the theme some desktops name: only a daemon
# that has taken the selection says the theme is the desktop's.
selection = xlib.XInternAtom(display, b"_XSETTINGS_S0", 0)
loop = GLib.MainLoop()
state = {"managed": False, "ready": False}


def check(*_):
    if state["managed"] and settings.props.gtk_theme_name == theme:
        state["ready"] = True
        loop.quit()


def owned():
    state["managed"] = xlib.XGetSelectionOwner(display, selection) != 0
    check()
    return not state["managed"]


def give_up():
    loop.quit()
    return False


settings.connect("notify::gtk-theme-name", check)
GLib.timeout_add_seconds(10, give_up)
if owned():
    GLib.timeout_add(20, owned)
if not state["ready"]:
    loop.run()
if not state["ready"]:
    sys.stderr.write("%s; GTK's theme is %r, not %r\n" % (
        "the settings daemon took the display's settings" if state["managed"]
        else "no settings daemon took the display's settings",
        settings.props.gtk_theme_name, theme))
    sys.exit(1)
