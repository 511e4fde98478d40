#!/usr/bin/python3
"""What the real screen reader says of the dialog, service up and down.

Run inside a desktop session with Orca listening (see with_orca.sh): keys go
through mutter's remote-desktop interface where the session offers it
(MUTTER_KEYS), through the X server otherwise. Usage: spoken_test.py PROGRAM
[UI_LOCALE] [APPEARANCES]; with "ru" the Russian brand's texts are expected.
Each appearance is launched, heard until its focused button has been spoken,
then Tab is pressed, the other button heard, and Escape closes it. What Orca
brailled meanwhile is read from its debug log (ORCA_DEBUG): the lines must
hold no invisible format character.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

program = sys.argv[1]
russian = len(sys.argv) > 2 and sys.argv[2] == "ru"
appearances = int(sys.argv[3]) if len(sys.argv) > 3 else 3
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from atspi_checks import (check, failures, format_marks, health_service,  # noqa: E402
                          hold_brand_port, tell_session)

heading = "Velmarine Local"
if russian:
    ready = ("Версия 1.0.0 готова. Форматы: pdf, docx. Кабинки: 1 из 4 заняты. "
             "Документы остаются на этом компьютере.")
    down = ("Версия 1.0.0 установлена, но местная служба сейчас не отвечает. Запустите "
            "установщик ещё раз для восстановления. Документы никуда не отправляются.")
    copy, close = "Скопировать диагностику", "Закрыть"
else:
    ready = ("Version 1.0.0 is ready. Formats: pdf, docx. Sessions in use: 1 of 4. "
             "Documents stay on this computer.")
    down = ("Version 1.0.0 is installed, but the local service is not responding. Run the "
            "installer again to repair it. Documents are not sent anywhere.")
    copy, close = "Copy diagnostics", "Close"
HEALTH = (b'{"version":"3.1.0","protocol":3,"formats":["pdf","docx"],"activeSessions":1,'
          b'"maxSessions":4}')
SECONDS = 20


def press(key):
    if "MUTTER_KEYS" in os.environ:
        tell_session(key)
    else:
        subprocess.run(["xdotool", "key", key], check=True, timeout=10)


def spoken():
    with open(os.environ["SPEECH_LOG"], encoding="utf-8") as log:
        lines = (line.strip() for line in log.read().splitlines())
        return [line for line in lines if line]


def braille_end():
    return os.path.getsize(os.environ["ORCA_DEBUG"])


def brailled(start):
    """The lines Orca has brailled since that place in its debug log."""
    with open(os.environ["ORCA_DEBUG"], "rb") as log:
        log.seek(start)
        data = log.read()
    data = data[:data.rfind(b"\n") + 1].decode("utf-8", "replace")
    return re.findall(r"BRAILLE LINE:  '(.*)'$", data, re.M)


def braille_until(start, heard):
    deadline = time.monotonic() + SECONDS
    while True:
        lines = brailled(start)
        if heard(lines) or time.monotonic() > deadline:
            return lines
        time.sleep(0.02)


def hear_until(start, heard):
    """What was said from utterance start on, once heard(it) holds or the
    time is up."""
    deadline = time.monotonic() + SECONDS
    while True:
        said = spoken()[start:]
        if heard(said) or time.monotonic() > deadline:
            return said
        time.sleep(0.02)


def once_in_order(text, parts):
    """Each part exactly once in text, in the given order."""
    if any(text.count(part) != 1 for part in parts):
        return False
    places = [text.index(part) for part in parts]
    return places == sorted(places)


def button(said, name):
    return [line for line in said if re.fullmatch(re.escape(name) + r"\W*push button\W*", line)]


def key_echo(line):
    # Orca names the key itself where it sees keys (on X11).
    return line.lower() == "tab"


environment = {name: os.environ[name] for name in
               ("PATH", "DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS")
               if name in os.environ}
for name in ("WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"):
    if name in os.environ:
        environment[name] = os.environ[name]
environment.update(HOME="/tmp", LANG="C.UTF-8")
for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"):
    if name in os.environ:
        environment[name] = os.environ[name]
# A leak's stack reaches into the toolkit, where the suppressions name the one
# it answers the screen reader with, only with the slow unwinder.
if "ASAN_OPTIONS" in environment:
    environment["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"


def appearance(case, text, round_):
    row = "%s, appearance %d" % (case, round_)
    start = len(spoken())
    braille_start = braille_end()
    # A file, not a pipe: the clipboard helper may hold it open after the exit.
    stderr = tempfile.TemporaryFile()
    child = subprocess.Popen([program], stdin=subprocess.DEVNULL, env=environment,
                             stdout=subprocess.DEVNULL, stderr=stderr)
    try:
        # The launch has been heard once its focused button is spoken; what
        # it says later is heard after Tab, and fails there.
        launch = hear_until(start, lambda said: button(said, copy))
        tab_start = start + len(launch)
        # Brailled with the focus, the focused button last.
        braille = braille_until(braille_start, lambda lines: any(copy in line for line in lines))
        press("Tab")
        tab = hear_until(tab_start, lambda said: button(said, close))
        print("%s: launch %r, Tab %r, brailled %r" % (row, launch, tab, braille), flush=True)
        check(any(copy in line for line in braille), "%s: the focused button brailled: %r"
              % (row, braille))
        # Orca brailles GNOME's dialog with its text; the Qt box by its
        # focused button, the text only when the reader reviews it.
        check("MUTTER_KEYS" not in os.environ or any(text in line for line in braille),
              "%s: the text brailled as it reads: %r" % (row, braille))
        check(not any(format_marks(line) for line in braille),
              "%s: no format characters brailled: %r"
              % (row, [format_marks(line) for line in braille]))
        check(once_in_order(" ".join(launch), [heading, text, copy]) and not button(launch, close),
              "%s: heading, text, then the focused button, each once: %r" % (row, launch))
        check([line for line in tab if not key_echo(line)] == button(tab, close)
              and len(button(tab, close)) == 1,
              "%s: Tab speaks the other button once: %r" % (row, tab))
        press("Escape")
        check(child.wait(timeout=SECONDS) == 0, "%s: Escape closes, exit 0" % row)
        stderr.seek(0)
        said = stderr.read()
        check(said == b"", "%s: nothing on standard error: %r" % (row, said[:2000]))
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()


for case, text, up in (("service down", down, False), ("service up", ready, True)):
    # Down: the port held so that nothing answers, whatever else runs.
    with health_service(HEALTH.decode()) if up else hold_brand_port():
        for round_ in range(1, appearances + 1):
            appearance(case, text, round_)

print("spoken: %d failed" % len(failures) if failures else "spoken: all checks passed")
sys.exit(1 if failures else 0)
