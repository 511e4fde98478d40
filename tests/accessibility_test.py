#!/usr/bin/python3
"""The built program as a screen reader meets it, through the real AT-SPI bus.

Run on an X server with a window manager and a private session bus (see
with_accessibility.sh, or with_xfce.sh for GTK 3's dialog).
Usage: accessibility_test.py PROGRAM [gtk3]
"""
import json
import os
import subprocess
import sys

import pyatspi

program = sys.argv[1]
# GTK 3's dialog, in an Xfce session, has its buttons in the GTK desktops'
# order: Close, then Copy.
gtk3 = sys.argv[2:] == ["gtk3"]
buttons = ["Close", "Copy diagnostics"] if gtk3 else ["Copy diagnostics", "Close"]
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from atspi_checks import (check, check_markup_shown_as_text, check_one_alert,  # noqa: E402
                          failures, find_application, hold_brand_port, reading_order, walk)


subprocess.run(["xclip", "-selection", "clipboard", "-in"], input=b"kept from before", check=True)
nothing_answers = hold_brand_port()
child = subprocess.Popen([program], stdin=subprocess.DEVNULL)
try:
    app = find_application("Velmarine Local", seconds=10)
    check(app is not None, "an application named Velmarine Local on the bus")
    if app is None:
        sys.exit(1)
    nodes = list(walk(app))
    check_one_alert(nodes, "Velmarine Local")

    # Reading order: the headline, the body, then the buttons.
    texts = reading_order(nodes)
    kinds = [kind for kind, _ in texts]
    check(kinds == ["label", "label", "button", "button"], "reading order: %s" % texts)
    check(texts and texts[0][1] == "Velmarine Local", "the headline first: %s" % texts)
    check(len(texts) > 1 and texts[1][1].startswith("Version ") and "not responding" in texts[1][1],
          "the body second: %s" % texts)
    check([t for k, t in texts if k == "button"] == buttons,
          "the buttons last, in their order: %s" % texts)

    focused = [n for n in nodes if n.getState().contains(pyatspi.STATE_FOCUSED)]
    check(len(focused) == 1, "exactly one focused object: %s"
          % [(n.getRoleName(), n.name) for n in focused])
    check(focused and focused[0].getRole() == pyatspi.ROLE_PUSH_BUTTON
          and focused[0].name == "Copy diagnostics", "the focused object is Copy")
    copy = [n for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Copy diagnostics"]
    check(copy and copy[0].getState().contains(pyatspi.STATE_IS_DEFAULT), "Copy is the default")

    # Press, as a screen reader's user does, and read the clipboard back.
    action = copy[0].queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    # Qt names the action Press, GTK 3 click.
    press = "click" if gtk3 else "Press"
    check(press in names, "Copy offers %s: %s" % (press, names))
    action.doAction(names.index(press) if press in names else 0)
    check(child.wait(timeout=10) == 0, "the program ends with status 0")
    pasted = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-target", "UTF8_STRING"],
                            capture_output=True, timeout=10).stdout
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

check_markup_shown_as_text(program, dict(os.environ), "Close")

print("accessibility: %d failed" % len(failures) if failures else "accessibility: all checks passed")
sys.exit(1 if failures else 0)
