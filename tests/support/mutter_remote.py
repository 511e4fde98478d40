#!/usr/bin/python3
"""Keys and screen pictures for a headless mutter session, through its own
remote-desktop and screen-cast interfaces on the session bus.

Usage: mutter_remote.py FIFO READY. Each line written to FIFO is a key name
to press and release ("Return", "Escape", "Tab", "space"), "click X Y" to
click the left button at that point of the screen, or "shot FILE" to write a
PNG of the screen to FILE (then FILE.done). READY is created once
keys can be pressed.

The devices live as long as this client's session, so it stays running. The
seat gets its keyboard only when the virtual keyboard sends its first key,
and its pointer when the virtual pointer first moves, so both happen at once.
"""
import os
import subprocess
import sys

from gi.repository import Gio, GLib

KEYSYMS = {"Return": 0xFF0D, "Escape": 0xFF1B, "Tab": 0xFF09, "space": 0x20, "Shift_L": 0xFFE1}

fifo, ready = sys.argv[1], sys.argv[2]
bus = Gio.bus_get_sync(Gio.BusType.SESSION)



REMOTE = "org.gnome.Mutter.RemoteDesktop"
CAST = "org.gnome.Mutter.ScreenCast"


def proxy_call(name, path, interface, method, args=None, reply=None):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 10000, None)


def wait_for_name(name, seconds=10):
    loop = GLib.MainLoop()
    watch = Gio.bus_watch_name_on_connection(bus, name, Gio.BusNameWatcherFlags.NONE,
                                             lambda *_: loop.quit(), None)
    GLib.timeout_add_seconds(seconds, loop.quit)
    loop.run()
    Gio.bus_unwatch_name(watch)


wait_for_name(REMOTE)
(session,) = proxy_call(REMOTE, "/org/gnome/Mutter/RemoteDesktop", REMOTE, "CreateSession",
                        None, "(o)").unpack()
session_id = proxy_call(REMOTE, session, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", (REMOTE + ".Session", "SessionId")),
                        "(v)").unpack()[0]

node = {"id": None}
stream = None
try:
    (cast,) = proxy_call(CAST, "/org/gnome/Mutter/ScreenCast", CAST, "CreateSession",
                         GLib.Variant("(a{sv})", ({"remote-desktop-session-id":
                                                   GLib.Variant("s", session_id)},)),
                         "(o)").unpack()
    (stream,) = proxy_call(CAST, cast, CAST + ".Session", "RecordMonitor",
                           GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", 0)})),
                           "(o)").unpack()

    def on_stream(_conn, _sender, _path, _iface, _signal, params):
        node["id"] = params.unpack()[0]

    bus.signal_subscribe(CAST, CAST + ".Stream", "PipeWireStreamAdded", stream, None,
                         Gio.DBusSignalFlags.NONE, on_stream)
except GLib.Error as error:
    print("no screen cast:", error.message, file=sys.stderr)

proxy_call(REMOTE, session, REMOTE + ".Session", "Start")


def key(name, pressed):
    proxy_call(REMOTE, session, REMOTE + ".Session", "NotifyKeyboardKeysym",
               GLib.Variant("(ub)", (KEYSYMS[name], pressed)))


key("Shift_L", True)
key("Shift_L", False)
# And its pointer when the virtual pointer first moves.
proxy_call(REMOTE, session, REMOTE + ".Session", "NotifyPointerMotionRelative",
           GLib.Variant("(dd)", (1.0, 1.0)))


def shot(path):
    context = GLib.MainContext.default()
    deadline = GLib.get_monotonic_time() + 10 * 1000000
    while node["id"] is None and GLib.get_monotonic_time() < deadline:
        context.iteration(True)
    if node["id"] is not None:
        subprocess.run(["gst-launch-1.0", "-q", "pipewiresrc", "path=%d" % node["id"],
                        "num-buffers=1", "!", "videoconvert", "!", "pngenc", "!",
                        "filesink", "location=" + path], timeout=20, check=False,
                       stdout=subprocess.DEVNULL)
    open(path + ".done", "w").close()


def click(x, y):
    """A left click at the screen's logical pixel x, y."""
    proxy_call(REMOTE, session, REMOTE + ".Session", "NotifyPointerMotionAbsolute",
               GLib.Variant("(sdd)", (stream, x, y)))
    for pressed in (True, False):
        proxy_call(REMOTE, session, REMOTE + ".Session", "NotifyPointerButton",
                   GLib.Variant("(ib)", (0x110, pressed)))  # BTN_LEFT


def on_line(channel, _condition):
    line = channel.readline().strip()
    if line.startswith("shot "):
        shot(line[5:])
    elif line.startswith("click "):
        x, y = line.split()[1:3]
        click(float(x), float(y))
    elif line in KEYSYMS:
        key(line, True)
        key(line, False)
    return True


channel = GLib.IOChannel.unix_new(os.open(fifo, os.O_RDWR))
GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN, on_line)
open(ready, "w").close()
GLib.MainLoop().run()
