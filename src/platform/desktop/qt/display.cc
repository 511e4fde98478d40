#include "platform/desktop/qt/display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QFileInfo>
#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/process/environment.h"

namespace {

bool x11Reachable(std::string& why) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool ok = connection && xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (!ok) why = "the X display \"" + std::string(std::getenv("DISPLAY")) + "\" cannot be opened";
  return ok;
}

bool waylandReachable(std::string& why) {
  const std::string name = std::getenv("WAYLAND_DISPLAY");
  std::string path = name;
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) {
      why = "the Wayland display \"" + name + "\" has no XDG_RUNTIME_DIR to be found in";
      return false;
    }
    path = std::string(runtime) + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  bool ok = path.size() < sizeof address.sun_path;
  if (ok) {
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
  }
  if (!ok) {
    why = "the Wayland display \"" + name + "\" refused the connection";
    return false;
  }
  // Qt aborts on a platform it has no plugin for, so check before choosing it.
  const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms/libqwayland-generic.so");
  if (!QFileInfo::exists(plugin)) {
    why = "the Wayland display \"" + name + "\" needs the Qt Wayland plugin (qt6-wayland)";
    return false;
  }
  return true;
}

}  // namespace

DesktopSession reachableDisplay(std::string& why) {
  // A Wayland session gets a native window, whose clipboard every Wayland
  // client and, through the compositor, every X client sees. X11 (Xwayland
  // included) only when Wayland cannot be used.
  std::string reasons;
  const auto note = [&reasons](const std::string& reason) {
    reasons += (reasons.empty() ? "" : "; ") + reason;
  };
  std::string reason;
  if (named("WAYLAND_DISPLAY")) {
    if (waylandReachable(reason)) return DesktopSession::wayland;
    note(reason);
  }
  if (named("DISPLAY")) {
    if (x11Reachable(reason)) return DesktopSession::x11;
    note(reason);
  }
  why = reasons;
  return DesktopSession::none;
}
