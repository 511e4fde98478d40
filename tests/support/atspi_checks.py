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
