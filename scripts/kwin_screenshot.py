#!/usr/bin/python3
"""Writes the active window, with KWin's frame, as a PNG, through KWin's own
screenshot interface on the session bus: kwin_screenshot.py FILE. KWin must
run with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 (no desktop file vouches for
this client).
"""
import os
import subprocess
import sys
import threading

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
read_end, write_end = os.pipe()
fds = Gio.UnixFDList.new()
index = fds.append(write_end)
chunks = []


def drain():  # KWin writes the pixels before it answers
    while True:
        chunk = os.read(read_end, 1 << 20)
        if not chunk:
            break
        chunks.append(chunk)


reader = threading.Thread(target=drain, daemon=True)
reader.start()
options = {"include-decoration": GLib.Variant("b", True),
           "include-shadow": GLib.Variant("b", False)}
reply, _ = bus.call_with_unix_fd_list_sync(
    "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
    "CaptureActiveWindow", GLib.Variant("(a{sv}h)", (options, index)),
    GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 10000, fds, None)
# Every copy of the write end closed, so the pixels end where KWin's do.
os.close(write_end)
for fd in fds.steal_fds():
    os.close(fd)
reader.join(10)
info = reply.unpack()[0]
pixels = b"".join(chunks)
if len(pixels) != info["width"] * info["height"] * 4:
    sys.exit("short picture: %d bytes for %s" % (len(pixels), info))
# A QImage's 32-bit pixels, blue first in memory, on white.
subprocess.run(["convert", "-size", "%dx%d" % (info["width"], info["height"]), "-depth", "8",
                "bgra:-", "-background", "white", "-flatten", sys.argv[1]],
               input=pixels, check=True)
