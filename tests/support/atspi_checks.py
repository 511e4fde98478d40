"""What the accessibility tests share: checks that name what failed, and the
application as a screen reader finds it on the AT-SPI bus."""
import time

import pyatspi

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find_application(name, seconds):
    """The application named so, once the window manager or compositor has
    given one of its nodes the focus; None after the given seconds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                for node in walk(app):
                    if node.getState().contains(pyatspi.STATE_FOCUSED):
                        return app
        time.sleep(0.05)
    return None


def check_one_alert(nodes, name):
    """Exactly one window among the nodes, an alert, named so."""
    windows = [n for n in nodes if n.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)]
    check(len(windows) == 1 and windows[0].getRole() == pyatspi.ROLE_ALERT,
          "one alert: %s" % [(n.getRoleName(), n.name) for n in windows])
    check(windows and windows[0].name == name, "the alert's name")


def reading_order(nodes):
    """What a screen reader reads, in order: ("label", text) and ("button", name)."""
    texts = []
    for n in nodes:
        if n.getRole() == pyatspi.ROLE_LABEL:
            text = n.queryText().getText(0, -1) if n.name == "" else n.name
            if text:
                texts.append(("label", text))
        elif n.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            texts.append(("button", n.name))
    return texts
