"""What the accessibility tests share: checks that name what failed, and the
application as a screen reader finds it on the AT-SPI bus."""
import contextlib
import faulthandler
import os
import time

import pyatspi

failures = []

# A test stuck past this says where, rather than being killed mute at the
# group's timeout.
faulthandler.dump_traceback_later(400, exit=True)


def tell_session(line):
    """A line for the session's remote control (MUTTER_KEYS). Fails at once
    when nothing reads its pipe any more: opening it for writing would wait
    for ever."""
    fd = os.open(os.environ["MUTTER_KEYS"], os.O_WRONLY | os.O_NONBLOCK)
    try:
        os.write(fd, (line + "\n").encode())
    finally:
        os.close(fd)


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
            if app is None or app.name != name:
                continue
            try:
                if any(n.getState().contains(pyatspi.STATE_FOCUSED) for n in walk(app)):
                    return app
            except Exception:
                pass  # an object leaving the bus
        time.sleep(0.05)
    return None


def check_one_alert(nodes, name, role=pyatspi.ROLE_ALERT):
    """Exactly one window among the nodes, of the role (an alert unless
    told), named so."""
    windows = [n for n in nodes if n.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)]
    check(len(windows) == 1 and windows[0].getRole() == role,
          "one %s: %s" % (role, [(n.getRoleName(), n.name) for n in windows]))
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


BRAND_PORT = 17867


def hold_brand_port():
    """The brand's port bound and never listening, so that nothing answers
    there whatever else the machine runs; keep the socket while it matters."""
    import socket
    held = socket.socket()
    held.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    held.bind(("127.0.0.1", BRAND_PORT))
    return held


@contextlib.contextmanager
def health_service(body):
    """A service on the brand's port answering every request with 200 and body."""
    import http.server
    import threading

    class Answer(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            data = body.encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", BRAND_PORT), Answer)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield server
    finally:
        server.shutdown()
        server.server_close()


# Formats that would read differently were the dialog to take them as markup,
# and one that would turn the rest of the sentence around were it not isolated.
MARKUP_FORMATS = ["<b>pdf</b>", "&amp;", '<a href="http://example.invalid/">docx</a>',
                  '<img src="/etc/passwd">', "\u202eabc"]


def check_markup_shown_as_text(program, environment, close_title):
    """Runs the program against a service whose formats look like markup, and
    checks that the dialog's body shows them as they stand."""
    import json
    import subprocess
    body = json.dumps({"formats": MARKUP_FORMATS, "activeSessions": 1, "maxSessions": 4})
    with health_service(body):
        child = subprocess.Popen([program], stdin=subprocess.DEVNULL, env=environment)
        try:
            app = find_application("Velmarine Local", seconds=20)
            check(app is not None, "markup: the dialog on the bus")
            if app is None:
                return
            nodes = list(walk(app))
            labels = [t for k, t in reading_order(nodes) if k == "label"]
            # Each format shown whole between its isolate marks.
            shown = ", ".join("\u2068%s\u2069" % f for f in MARKUP_FORMATS) + "."
            check(len(labels) > 1 and shown in labels[1],
                  "markup from the service shown as text: %r" % labels)
            close = [n for n in nodes
                     if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == close_title]
            if close:
                close[0].queryAction().doAction(0)
            check(child.wait(timeout=10) == 0, "markup: the program ends with status 0")
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
