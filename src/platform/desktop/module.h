#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

// The seam between the program and its dynamically loaded desktop backend.

enum class DesktopSession { none, x11, wayland };

inline constexpr const char* kDesktopPluginFile = "libstatus-desktop-qt.so";
inline constexpr const char* kOpenDesktopSymbol = "openDesktopSession";

struct DesktopBackend {
  DesktopSession session = DesktopSession::none;
  // With none: every display that is named and why it cannot be used.
  std::string unusable;
  // The toolkit's own clipboard, for when no helper can take the text; true
  // when it will outlive the program.
  std::function<bool(std::string_view)> keepOnToolkitClipboard;
};

// Checks that a display can really be used and, if so, fills the platform's
// activation and dialog slots. Leaves the platform untouched otherwise.
using OpenDesktopFunction = void (*)(Platform& platform, const char* bundlePath,
                                     DesktopBackend* backend);
