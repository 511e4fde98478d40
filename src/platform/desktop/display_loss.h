#pragma once

#include <functional>

// A toolkit whose display connection breaks (the X server, the compositor
// gone: a logout, a crash) ends the process from inside its event loop: Qt's
// X11 client with exit(1), its Wayland client and GTK with _exit(1), so no
// exit hook serves Wayland. Each first says why through its message hook,
// which the modules install anyway to keep the toolkit quiet; there the
// module asks whether its display connection has really broken and, if so,
// the run ends as the program says.

// From the module's entry: what ends the run (the program's own line and
// status 0).
void whenDisplayCloses(std::function<void()> end);

// From the toolkit's message hook.
void endRunIfDisplayClosed(bool connectionBroken);
