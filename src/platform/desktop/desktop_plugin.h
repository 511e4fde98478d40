#pragma once

#include "platform/platform.h"

// The seam between the program and its dynamically loaded desktop backend.

enum class DesktopSession { none, x11, wayland };

inline constexpr const char* kDesktopPluginFile = "libstatus-desktop.so";
inline constexpr const char* kOpenDesktopSymbol = "openDesktopSession";

// Checks that a display can really be opened and, if so, fills the
// platform's activation and dialog slots. Leaves the platform untouched and
// returns none otherwise.
using OpenDesktopFunction = DesktopSession (*)(Platform& platform, const char* bundlePath);
