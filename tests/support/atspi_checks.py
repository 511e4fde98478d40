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


def as_terminal_shows(text):
    """Text from the service as the terminal shows it: C0 controls and DEL as
    their control pictures, C1 controls and bidirectional controls as U+FFFD;
    line and paragraph separators as U+FFFD too, as a window shows them."""
    def symbol(c):
        cp = ord(c)
        if cp < 0x20:
            return chr(0x2400 + cp)
        if cp == 0x7F:
            return "\u2421"
        if (0x80 <= cp <= 0x9F or 0x202A <= cp <= 0x202E or 0x2066 <= cp <= 0x2069
                or cp in (0x2028, 0x2029)):
            return "\ufffd"
        return c
    return "".join(map(symbol, text))


# Characters no screen reader or braille display should meet as the
# program's own: isolates, embeddings, overrides and zero-width breaks.
MARKS = set("\u200b\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069")


def format_marks(text):
    """The invisible format characters (Unicode's Cf) in the text."""
    import unicodedata
    return sorted({c for c in text if unicodedata.category(c) == "Cf" or c in MARKS})


# Bodies whose text screen readers must get as it reads: a typical one,
# formats that would read differently were the dialog to take them as markup
# (and one that would turn the rest of the sentence around were it not
# isolated on screen), and right-to-left names. Each row: its name, the
# formats, and whether the label's own text, where the toolkit tells it as
# a text interface, is plain too (GTK 4.8 tells the isolates a window needs
# there; see docs/design.md).
READ_BODIES = [
    ("typical", ["pdf", "docx"], True),
    ("markup", ["<b>pdf</b>", "&amp;", '<a href="http://example.invalid/">docx</a>',
                '<img src="/etc/passwd">', "\u202eabc"], False),
    ("right-to-left names", ["pdf", "\u05e2\u05d1\u05e8\u05d9\u05ea", "\u0639\u0631\u0628\u064a"],
     False),
]


def check_body_read_as_it_reads(program, environment, close_title, sentence):
    """Runs the program against a service listing each of READ_BODIES and
    checks that screen readers get the dialog's body as the terminal shows
    it: the label's name, the window's description where it has one, and the
    label's text interface where it has one; and that markup is shown as
    text. sentence: the ready text with "%s" for the list, versioned 1.0.0."""
    import json
    import subprocess
    for row, formats, text_plain in READ_BODIES:
        body = json.dumps({"formats": formats, "activeSessions": 1, "maxSessions": 4})
        expected = sentence % ", ".join(map(as_terminal_shows, formats))
        with health_service(body):
            child = subprocess.Popen([program], stdin=subprocess.DEVNULL, env=environment)
            try:
                app = find_application("Velmarine Local", seconds=20)
                check(app is not None, "%s: the dialog on the bus" % row)
                if app is None:
                    continue
                nodes = list(walk(app))
                bodies = [n for n in nodes if n.getRole() == pyatspi.ROLE_LABEL
                          and n.name.startswith(sentence[:8])]
                check([n.name for n in bodies] == [expected],
                      "%s: the body's name as the terminal shows it: %r, not %r"
                      % (row, expected, [n.name for n in bodies]))
                for n in bodies:
                    try:
                        text = n.queryText()
                    except NotImplementedError:
                        continue
                    told = text.getText(0, text.characterCount)
                    if text_plain:
                        check(told == expected, "%s: the body's text as the terminal shows it: %r"
                              % (row, told))
                    else:
                        check(told.translate(dict.fromkeys(map(ord, "\u2068\u2069"))) ==
                              sentence % ", ".join(formats),
                              "%s: the body's text, isolates aside, as sent: %r" % (row, told))
                windows = [n for n in nodes if n.getRole() in
                           (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)]
                described = [n.description for n in windows if n.description]
                check(all(d == expected for d in described),
                      "%s: the window's description as the terminal shows it: %r"
                      % (row, described))
                close = [n for n in nodes
                         if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == close_title]
                if close:
                    close[0].queryAction().doAction(0)
                check(child.wait(timeout=10) == 0, "%s: the program ends with status 0" % row)
            finally:
                if child.poll() is None:
                    child.kill()
                    child.wait()
