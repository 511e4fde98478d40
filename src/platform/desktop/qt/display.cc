#include "platform/desktop/qt/display.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <cstdlib>

#include "platform/desktop/display_check.h"
#include "platform/process/environment.h"

namespace {

std::optional<DisplayProblem> qtWaylandProblem() {
  if (auto problem = waylandProblem()) return problem;
  // Qt aborts on a platform it has no plugin for, so check before choosing it.
  const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms/libqwayland-generic.so");
  if (!QFileInfo::exists(plugin)) return DisplayProblem::toolkitPluginMissing;
  return std::nullopt;
}

}  // namespace

DesktopSession reachableDisplay(std::vector<UnusableDisplay>& unusable) {
  // A Wayland session gets a native window, whose clipboard every Wayland
  // client and, through the compositor, every X client sees. X11 (Xwayland
  // included) only when Wayland cannot be used.
  if (named("WAYLAND_DISPLAY")) {
    const auto problem = qtWaylandProblem();
    if (!problem) return DesktopSession::wayland;
    unusable.push_back({DesktopSession::wayland, std::getenv("WAYLAND_DISPLAY"), *problem});
  }
  if (named("DISPLAY")) {
    const auto problem = x11Problem();
    if (!problem) return DesktopSession::x11;
    unusable.push_back({DesktopSession::x11, std::getenv("DISPLAY"), *problem});
  }
  return DesktopSession::none;
}
