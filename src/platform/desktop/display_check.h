#pragma once

#include <optional>

#include "platform/desktop/module.h"

// Toolkit-free checks that the display the session names really answers, for
// every module to run before it lets its toolkit near the display (a toolkit
// may abort on one it cannot open). Nothing when the display can be used.
std::optional<DisplayProblem> waylandProblem();  // WAYLAND_DISPLAY
std::optional<DisplayProblem> x11Problem();      // DISPLAY

// Whether the X server at DISPLAY names an accessibility bus on its root
// window (AT_SPI_BUS), where screen readers' bridges find it without a
// session bus; false where it cannot be asked.
bool x11NamesAccessibilityBus();

// Whether the compositor at WAYLAND_DISPLAY offers to draw windows' frames
// (server-side decorations) in its registry; false where it cannot be asked.
bool waylandCompositorDrawsFrames();

// Right before the toolkit connects to WAYLAND_DISPLAY: a connection of the
// program's own is handed to it (libwayland takes WAYLAND_SOCKET in place of
// connecting), so that the program knows which descriptor is the display's:
// this one, or -1.
int handWaylandConnectionToToolkit();
