#!/usr/bin/python3
"""Whatever list the service sends, the dialog fits the screen and can be
answered with the mouse: a table of bodies against the built program, read
through the real AT-SPI bus, Copy clicked with the real pointer, the
clipboard read back after the exit.

Usage: fits_screen_test.py PROGRAM gnome|x11 [SCALE]. "gnome": inside a
headless GNOME session (with_mutter.sh), the GNOME alert, at the scale given
(the session's monitor being SCALE times 1280x800); "x11": on an X server
with a window manager and the accessibility bus (with_accessibility.sh), the
Qt box, at scale 1, 2 and 3.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

program, kind = sys.argv[1], sys.argv[2]
gnome_scale = int(sys.argv[3]) if len(sys.argv) > 3 else 1
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from atspi_checks import (check, failures, find_application, health_service,  # noqa: E402
                          tell_session, walk)

# The screen, in logical pixels.
SCREEN = (1280, 800)
# What a window shows of the list at most, in bytes of the list as it shows
# it, separators included.
SHOWN_FORMATS_BYTES = 4 * 1024
SHOWN_FORMATS_COUNT = 64


def mime_names(count, size):
    return [("application/vnd.velmarine-document-%d+" % i).ljust(size, "x") for i in range(count)]


BODIES = [
    ("40 long MIME-type names", mime_names(40, 58)),
    ("1,200 long names", mime_names(1200, 58)),
    ("a 320-character word", ["pdf", "w" * 320, "docx"]),
    ("45,000 names in 1 MiB", ["format-%05d" % i for i in range(45000)]),
    # Names that add little or nothing but a separator each.
    ("340,000 empty names", [""] * 340000),
    ("200,000 one-character names", ["x"] * 200000),
]


def shown_list(formats):
    """The list as a window shows it and screen readers read it; the names
    here are printable ASCII, which a window shows as they stand."""
    shown, used = [], 0
    for name in formats:
        used += len(name.encode()) + (2 if shown else 0)
        if used > SHOWN_FORMATS_BYTES or len(shown) == SHOWN_FORMATS_COUNT:
            break
        shown.append(name)
    left_out = len(formats) - len(shown)
    return ", ".join(shown + (["%d more" % left_out] if left_out else []))


def extents(node):
    e = node.queryComponent().getExtents(
        pyatspi.WINDOW_COORDS if kind == "gnome" else pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and
            inner[0] + inner[2] <= outer[0] + outer[2] and inner[1] + inner[3] <= outer[1] + outer[3])


def click(window, button, scale):
    """A real pointer click in the middle of the button."""
    x, y, w, h = extents(button)
    if kind == "gnome":
        # Window coordinates; mutter centres the alert on its monitor.
        _, _, ww, wh = extents(window)
        x += (SCREEN[0] - ww) / 2
        y += (SCREEN[1] - wh) / 2
        # The screen cast's pixels are the monitor's: mutter lays out a scaled
        # monitor in device pixels.
        tell_session("click %d %d" % ((x + w / 2) * scale, (y + h / 2) * scale))
    else:
        # Qt tells logical pixels.
        subprocess.run(["xdotool", "mousemove", str(int((x + w / 2) * scale)),
                        str(int((y + h / 2) * scale)), "click", "1"], check=True, timeout=10)


def shown_dialog(seconds):
    """The application once its dialog's buttons are on the bus, focused or not
    (a click needs no focus); None after the given seconds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.name != "Velmarine Local":
                continue
            try:
                names = {n.name for n in walk(app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
            except Exception:
                continue  # an application leaving the bus
            if {"Copy diagnostics", "Close"} <= names:
                return app
        time.sleep(0.05)
    return None


def paste():
    command = (["wl-paste", "--no-newline"] if kind == "gnome" else
               ["xclip", "-o", "-selection", "clipboard", "-target", "UTF8_STRING"])
    return subprocess.run(command, capture_output=True, timeout=10).stdout


def run(row, formats, environment, scale):
    body = json.dumps({"formats": formats, "activeSessions": 12, "maxSessions": 40},
                      separators=(",", ":"))
    check(len(body) <= 1024 * 1024, "%s: a body the probe accepts" % row)
    screen = (0, 0, SCREEN[0] // scale, SCREEN[1] // scale)
    with health_service(body):
        stderr = tempfile.TemporaryFile()
        child = subprocess.Popen([program], stdin=subprocess.DEVNULL, stderr=stderr,
                                 env=environment)
        try:
            app = shown_dialog(seconds=20)
            if app is None:
                stderr.seek(0)
                check(False, "%s: the dialog on the bus (program %s, standard error %r)" %
                      (row, "running" if child.poll() is None else "ended with %s" % child.poll(),
                       stderr.read()[-2000:]))
                return
            if kind == "gnome":
                # mutter makes the alert active once it shows it (Copy takes
                # the focus then); a click sent before would meet no window.
                check(find_application("Velmarine Local", seconds=20) is not None,
                      "%s: the alert active" % row)
            nodes = list(walk(app))
            windows = [n for n in nodes if n.getRole() in
                       (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME)]
            buttons = {n.name: n for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
            labels = [n.name or n.queryText().getText(0, -1) for n in nodes
                      if n.getRole() == pyatspi.ROLE_LABEL]
            check(len(windows) == 1, "%s: one window: %s" % (row, windows))
            if not windows:
                return
            window = extents(windows[0])
            if kind == "gnome":
                check(window[2] <= SCREEN[0] and window[3] <= SCREEN[1],
                      "%s: the window %s within the screen" % (row, window))
            else:
                check(inside(window, screen), "%s: the window %s within the screen" % (row, window))
            for name in ("Copy diagnostics", "Close"):
                check(name in buttons and inside(extents(buttons[name]), window if kind == "gnome"
                                                 else screen),
                      "%s: %s on screen: %s" % (row, name,
                                               extents(buttons[name]) if name in buttons else None))
            # As screen readers get it: without the breaks the window needs.
            text = [t for t in labels if t.startswith("Version ")]
            version = re.match(r"Version (\S+) is ready", text[0]).group(1) if text else "?"
            expected = ("Version %s is ready. Formats: %s. Sessions in use: 12 of 40. Documents "
                        "stay on this computer." % (version, shown_list(formats)))
            check(text == [expected], "%s: the status text complete: %r" %
                  (row, [t[:200] + "..." + t[-200:] for t in text]))
            described = [n.description for n in windows if n.description]
            check(all(d == expected for d in described),
                  "%s: the window's description the same: %r" %
                  (row, [d[:200] + "..." + d[-200:] for d in described]))
            if "Copy diagnostics" in buttons:
                click(windows[0], buttons["Copy diagnostics"], scale)
            try:
                status = child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                status = None
            stderr.seek(0)
            check(status == 0, "%s: a click on Copy ends the program with status 0: %s%s" %
                  (row, status, "" if status == 0 else "\n" + stderr.read().decode(errors="replace")))
            pasted = paste()
            try:
                report = json.loads(pasted)
                check(report.get("formats") == formats, "%s: the report keeps every format" % row)
            except ValueError:
                check(False, "%s: the clipboard holds the report: %r" % (row, pasted[:200]))
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()


def scale_gnome_monitor(scale):
    """The session's one monitor at that scale, as GNOME's display settings set it."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    name = "org.gnome.Mutter.DisplayConfig"

    def call(method, args=None):
        return bus.call_sync(name, "/org/gnome/Mutter/DisplayConfig", name, method, args, None,
                             Gio.DBusCallFlags.NONE, 10000, None)
    serial, monitors, _, _ = call("GetCurrentState").unpack()
    connector = monitors[0][0][0]
    mode = [m for m in monitors[0][1] if m[6].get("is-current")][0][0]
    call("ApplyMonitorsConfig", GLib.Variant(
        "(uua(iiduba(ssa{sv}))a{sv})",
        (serial, 2, [(0, 0, float(scale), 0, True, [(connector, mode, {})])], {})))


environment = dict(os.environ)
environment.update(HOME="/tmp", LANG="C.UTF-8")
if kind == "gnome" and gnome_scale != 1:
    scale_gnome_monitor(gnome_scale)
for scale in [gnome_scale] if kind == "gnome" else [1, 2, 3]:
    if kind == "x11":
        environment["QT_SCALE_FACTOR"] = str(scale)
    for row, formats in BODIES:
        started = time.monotonic()
        run("%s, scale %d" % (row, scale), formats, environment, scale)
        print("%s: %.1f s" % (row, time.monotonic() - started))

print("fits screen: %d failed" % len(failures) if failures else "fits screen: all checks passed")
sys.exit(1 if failures else 0)
