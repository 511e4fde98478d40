#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

// The seam between the program and its dynamically loaded desktop modules,
// one per toolkit, each exporting kOpenDesktopSymbol.

enum class DesktopSession { none, x11, wayland };

inline constexpr const char* kQtModuleFile = "libstatus-desktop-qt.so";
inline constexpr const char* kGtkModuleFile = "libstatus-desktop-gtk.so";
inline constexpr const char* kGtk3ModuleFile = "libstatus-desktop-gtk3.so";
inline constexpr const char* kOpenDesktopSymbol = "openDesktopSession";

// Why a display the session names cannot be used. The module says what it
// found; the program words it in the brand's language.
enum class DisplayProblem {
  cannotOpen,          // X11: the server refused or is not there
  noRuntimeDirectory,  // Wayland: a relative name and no XDG_RUNTIME_DIR
  refused,             // Wayland: the socket refused the connection
  toolkitPluginMissing,
};

struct UnusableDisplay {
  DesktopSession kind;  // x11 or wayland
  std::string name;     // as the session names it
  DisplayProblem problem;
};

// Which GTK a module has started in this process. GTK 3 and GTK 4 register
// types of the same names, so once one has started (even on a display it
// then found unusable) the other cannot start in the same process. Qt's
// GTK 3 platform theme is GTK 3.
enum class StartedGtk { none, gtk3, gtk4 };

struct DesktopBackend {
  DesktopSession session = DesktopSession::none;
  // Set by a module that started a GTK, whether or not it can use the display.
  StartedGtk startedGtk = StartedGtk::none;
  // With none: every display that is named and why it cannot be used.
  std::vector<UnusableDisplay> unusable;
  // The toolkit's own clipboard, for when no helper can take the text; true
  // when it will outlive the program.
  std::function<bool(std::string_view)> keepOnToolkitClipboard;
  // Given by the program: ends the run, with its line and status 0, once
  // the display has closed under the toolkit.
  std::function<void()> displayClosed;
};

// Checks that a display can really be used and, if so, fills the platform's
// activation and dialog slots. Leaves the platform untouched otherwise.
using OpenDesktopFunction = void (*)(Platform& platform, const char* bundlePath,
                                     DesktopBackend* backend);
