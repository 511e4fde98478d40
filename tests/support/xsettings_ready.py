#!/usr/bin/env python3
"""Waits until a settings daemon serves the theme named in argv[1] over
XSETTINGS on screen 0 (the owner of _XSETTINGS_S0 holds it in its
_XSETTINGS_SETTINGS), for at most 10 seconds."""
import ctypes
import sys
import time

x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
    ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x.XFree.argtypes = [ctypes.c_void_p]


def served(display, theme):
    owner = x.XGetSelectionOwner(display, x.XInternAtom(display, b"_XSETTINGS_S0", 0))
    if not owner:
        return False
    settings = x.XInternAtom(display, b"_XSETTINGS_SETTINGS", 0)
    kind, size = ctypes.c_ulong(), ctypes.c_int()
    count, left, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    if x.XGetWindowProperty(display, owner, settings, 0, 1 << 20, 0, 0, ctypes.byref(kind),
                            ctypes.byref(size), ctypes.byref(count), ctypes.byref(left),
                            ctypes.byref(data)) != 0 or not data:
        return False
    value = ctypes.string_at(data, count.value)
    x.XFree(data)
    return b"Net/ThemeName" in value and theme.encode() in value


display = x.XOpenDisplay(None)
deadline = time.monotonic() + 10
while display and time.monotonic() < deadline:
    if served(display, sys.argv[1]):
        sys.exit(0)
    time.sleep(0.05)
print(f"no settings daemon serves the theme {sys.argv[1]}", file=sys.stderr)
sys.exit(1)
