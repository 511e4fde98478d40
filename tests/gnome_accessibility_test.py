#!/usr/bin/python3
"""The GNOME dialog as a screen reader meets it, through the real AT-SPI bus.

Run inside a headless GNOME session, on Wayland (see with_mutter.sh) or on
Xorg (with_mutter_x11.sh), with the service down. Usage: gnome_accessibility_test.py PROGRAM [UI_LOCALE]; with "ru" the
Russian brand's texts are expected.
"""
import json
import os
import subprocess
import sys
import tempfile

import pyatspi

program = sys.argv[1]
russian = len(sys.argv) > 2 and sys.argv[2] == "ru"
body_start, body_part, copy_title, close_title = (
    ("Версия ", "не отвечает", "Скопировать диагностику", "Закрыть") if russian else
    ("Version ", "not responding", "Copy diagnostics", "Close"))
ready = ("Версия 1.0.0 готова. Форматы: %s. Кабинки: 1 из 4 заняты. Документы остаются на этом "
         "компьютере." if russian else
         "Version 1.0.0 is ready. Formats: %s. Sessions in use: 1 of 4. Documents stay on this "
         "computer.")
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from atspi_checks import (check, check_body_read_as_it_reads, check_one_alert,  # noqa: E402
                          failures, find_application, hold_brand_port, reading_order, walk)


# The session's own clipboard helpers: Wayland's, or on Xorg the X ones.
wayland = "WAYLAND_DISPLAY" in os.environ
copy_command = ["wl-copy"] if wayland else ["xclip", "-selection", "clipboard", "-in"]
paste_command = (["wl-paste", "--no-newline"] if wayland else
                 ["xclip", "-o", "-selection", "clipboard", "-target", "UTF8_STRING"])


def paste():
    return subprocess.run(paste_command, capture_output=True, timeout=10).stdout


subprocess.run(copy_command, input=b"kept from before", check=True)
environment = {name: os.environ[name] for name in
               ("PATH", "WAYLAND_DISPLAY", "DISPLAY", "XDG_RUNTIME_DIR",
                "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP") if name in os.environ}
environment.update(HOME="/tmp", LANG="C.UTF-8")
for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"):
    if name in os.environ:
        environment[name] = os.environ[name]
nothing_answers = hold_brand_port()
# A file, not a pipe: the clipboard helper may hold it open after the exit.
stderr = tempfile.TemporaryFile()
child = subprocess.Popen([program], stdin=subprocess.DEVNULL, stderr=stderr, env=environment)
try:
    app = find_application("Velmarine Local", seconds=20)
    check(app is not None, "an application named Velmarine Local on the bus")
    if app is None:
        sys.exit(1)
    nodes = list(walk(app))
    # A dialog's role: Orca 43 announces GTK 4.8's window only for it.
    check_one_alert(nodes, "Velmarine Local", pyatspi.ROLE_DIALOG)

    # Reading order: the heading, the body, then each visible button once,
    # in the order they are shown (GNOME's: Close, then Copy).
    texts = reading_order(nodes)
    kinds = [kind for kind, _ in texts]
    check(kinds == ["label", "label", "button", "button"], "reading order: %s" % texts)
    check(texts and texts[0][1] == "Velmarine Local", "the heading first: %s" % texts)
    check(len(texts) > 1 and texts[1][1].startswith(body_start) and body_part in texts[1][1],
          "the body second: %s" % texts)
    check([t for k, t in texts if k == "button"] == [close_title, copy_title],
          "the buttons last, each once by its own name: %s" % texts)

    focused = [n for n in nodes if n.getState().contains(pyatspi.STATE_FOCUSED)]
    check(len(focused) == 1, "exactly one focused object: %s"
          % [(n.getRoleName(), n.name) for n in focused])
    check(focused and focused[0].getRole() == pyatspi.ROLE_PUSH_BUTTON
          and focused[0].name == copy_title, "the focused object is Copy")

    # Activate Copy as a screen reader's user does, and read the clipboard back.
    copy = [n for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == copy_title]
    action = copy[0].queryAction() if copy else None
    names = [action.getName(i) for i in range(action.nActions)] if action else []
    check(names, "Copy offers an action: %s" % names)
    if action and names:
        action.doAction(0)
    check(child.wait(timeout=10) == 0, "the program ends with status 0")
    stderr.seek(0)
    said = stderr.read()
    check(said == b"", "nothing on standard error: %r" % said[:2000])
    pasted = paste()
    try:
        report = json.loads(pasted)
        check(report.get("serviceReachable") is False, "the report is on the clipboard")
    except ValueError:
        check(False, "the clipboard holds the report: %r" % pasted[:200])
finally:
    if child.poll() is None:
        child.kill()
        child.wait()
nothing_answers.close()

check_body_read_as_it_reads(program, environment, close_title, ready)

print("gnome accessibility: %d failed" % len(failures) if failures
      else "gnome accessibility: all checks passed")
sys.exit(1 if failures else 0)
