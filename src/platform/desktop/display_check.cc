#include "platform/desktop/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/desktop/x_atom.h"
#include "platform/process/environment.h"

namespace {

// WAYLAND_DISPLAY must be set and not empty. With /run/user/1000 as the runtime directory,
// wayland-0 becomes /run/user/1000/wayland-0; an absolute path stays as it is.
std::optional<std::string> waylandSocketPath() {
  std::string path = std::getenv("WAYLAND_DISPLAY");
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return std::nullopt;
    path = std::string(runtime) + "/" + path;
  }
  return path;
}

// A descriptor connected to the socket, or -1.
int connectTo(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // On Linux sun_path has 108 bytes, so 107 characters fit beside the final zero.
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    return fd;
  }
  if (fd >= 0) ::close(fd);
  return -1;
}

}  // namespace

std::optional<DisplayProblem> waylandProblem() {
  const auto path = waylandSocketPath();
  if (!path) return DisplayProblem::noRuntimeDirectory;
  const int fd = connectTo(*path);
  if (fd < 0) return DisplayProblem::refused;
  ::close(fd);
  return std::nullopt;
}

int handWaylandConnectionToToolkit() {
  // A connection the compositor gave the program is the display's already.
  if (named("WAYLAND_SOCKET")) return std::atoi(std::getenv("WAYLAND_SOCKET"));
  const auto path = waylandSocketPath();
  const int fd = path ? connectTo(*path) : -1;
  // Without a connection the variable stays unset, and -1 goes back.
  if (fd >= 0) ::setenv("WAYLAND_SOCKET", std::to_string(fd).c_str(), 1);
  return fd;
}

bool waylandCompositorDrawsFrames() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return false;
  bool offered = false;
  static constexpr wl_registry_listener listener{
      .global =
          [](void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
            // The standard protocol, or KDE's older one, which KWin offers too.
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0 ||
                std::strcmp(interface, "org_kde_kwin_server_decoration_manager") == 0) {
              *static_cast<bool*>(data) = true;
            }
          },
      .global_remove = [](void*, wl_registry*, std::uint32_t) {},
  };
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &offered);
  // The registry's globals arrive before the roundtrip's own answer, so offered is settled once
  // this returns.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return answered && offered;
}

std::optional<DisplayProblem> x11Problem() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  // A failed xcb_connect still returns an object, with its error set; it is read before
  // xcb_disconnect frees it.
  const bool ok = connection && xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (!ok) return DisplayProblem::cannotOpen;
  return std::nullopt;
}

bool x11NamesAccessibilityBus() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  bool named = false;
  if (connection && xcb_connection_has_error(connection) == 0) {
    if (const xcb_atom_t atom = xAtom(connection, "AT_SPI_BUS", /*onlyIfExists=*/true);
        atom != XCB_ATOM_NONE) {
      const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
      auto* value = xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, root, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
          nullptr);
      named = value && value->type != XCB_ATOM_NONE;
      std::free(value);
    }
  }
  xcb_disconnect(connection);
  return named;
}
