#pragma once

#include <optional>

#include "platform/desktop/module.h"

// Toolkit-free checks that the display the session names really answers, for
// every module to run before it lets its toolkit near the display (a toolkit
// may abort on one it cannot open). Nothing when the display can be used.
std::optional<DisplayProblem> waylandProblem();  // WAYLAND_DISPLAY
std::optional<DisplayProblem> x11Problem();      // DISPLAY
