#pragma once

#include <functional>

// A toolkit whose display connection breaks (the X server or the compositor
// gone: a logout, a crash) ends the process from inside its event loop: Qt's
// X11 client with exit(1), its Wayland client and GTK with _exit(1), so no
// exit hook serves Wayland. So the module watches the connection itself,
// from a thread of its own (which also sees it go while the probe runs and
// no loop does), and asks again from the toolkit's message hook, through
// which each toolkit says why before it ends the process; either way the
// run ends as the program says.

// From the module's entry: what ends the run (the program's own line and
// status 0).
void whenDisplayCloses(std::function<void()> end);

// Once the toolkit has connected through fd.
void watchDisplayConnection(int fd);

// From the toolkit's message hook: ends the run when the watched connection
// has been hung up, or when the toolkit knows its connection broken.
void endRunIfDisplayClosed(bool toolkitSaysBroken = false);

// Once the toolkit has started: a broken Xlib connection, whichever library
// opened it, ends the run. Xlib's handler for it is the process's, and GTK 3
// (which Qt's GTK theme starts beside Qt on a GTK desktop, on an X
// connection of its own) sets one that ends the process with status 1.
// Nothing where no library has loaded Xlib.
void endRunWhenXlibConnectionBreaks();
