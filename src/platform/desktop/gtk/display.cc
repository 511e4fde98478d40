#include "platform/desktop/gtk/display.h"

#include <adwaita.h>
#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "brand/product_brand.h"
#include "platform/desktop/display_check.h"
#include "platform/desktop/display_loss.h"
#include "platform/desktop/glib_log.h"
#include "platform/process/environment.h"
#include "platform/process/thread_signals.h"

namespace {

bool started = false;

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return value;
}

void disableToolkitGl() {
  const auto flags = variable("GDK_DEBUG");
  ::setenv("GDK_DEBUG", flags ? (*flags + ",gl-disable").c_str() : "gl-disable", 1);
}

// The display to open: Wayland where the session names a usable one, as
// GNOME's own applications do, else its X display; none, with the reasons
// in unusable, when neither can be used.
struct ChosenDisplay {
  DesktopSession kind = DesktopSession::none;
  std::string name;
};

ChosenDisplay chooseDisplay(std::vector<UnusableDisplay>& unusable) {
  if (named("WAYLAND_DISPLAY")) {
    const std::string name = std::getenv("WAYLAND_DISPLAY");
    const auto problem = waylandProblem();
    if (!problem) return {DesktopSession::wayland, name};
    unusable.push_back({DesktopSession::wayland, name, *problem});
  }
  if (named("DISPLAY")) {
    const std::string name = std::getenv("DISPLAY");
    const auto problem = x11Problem();
    if (!problem) return {DesktopSession::x11, name};
    unusable.push_back({DesktopSession::x11, name, *problem});
  }
  return {};
}

// GTK takes the X display's startup id from DESKTOP_STARTUP_ID itself, so
// the launcher's startup sequence ends and the window takes the focus; on
// Wayland the launcher's activation token plays that part. No helper
// inherits either.
void handLaunchersTokenToToolkit(DesktopSession kind) {
  GdkDisplay* display = gdk_display_get_default();
  if (kind == DesktopSession::wayland) {
    // GTK 4.8 reads no XDG_ACTIVATION_TOKEN and would mint a token of its
    // own: the launcher's is the display's startup id instead, which the
    // first window to take the focus uses up.
    if (const auto token = variable("XDG_ACTIVATION_TOKEN")) {
      gdk_wayland_display_set_startup_notification_id(display, token->c_str());
    }
  }
  ::unsetenv("XDG_ACTIVATION_TOKEN");
  ::unsetenv("DESKTOP_STARTUP_ID");
}

int toolkitConnection(DesktopSession kind, int wayland) {
  if (kind == DesktopSession::wayland) return wayland;
  return ConnectionNumber(gdk_x11_display_get_xdisplay(gdk_display_get_default()));
}

}  // namespace

DesktopSession openGtkDisplay(std::vector<UnusableDisplay>& unusable) {
  const ChosenDisplay chosen = chooseDisplay(unusable);
  if (chosen.kind == DesktopSession::none) return DesktopSession::none;
  silenceGLib();
  // The GL renderer loads Mesa and its drivers for one small alert: several
  // times the start-up and the memory of cairo, for the same picture.
  if (!named("GSK_RENDERER")) {
    ::setenv("GSK_RENDERER", "cairo", 1);
    // GDK's X11 display loads GL as it opens, to choose its visual; what it
    // takes with it goes unused under cairo.
    if (chosen.kind == DesktopSession::x11) disableToolkitGl();
  }
  // The portal's settings would be read synchronously before the first
  // frame; GSettings still give the colour scheme.
  ::setenv("ADW_DISABLE_PORTAL", "1", 1);
  // The Wayland app id and the X11 class are the desktop file's identifier,
  // so the shell shows the product's icon and name; the dialog renames the
  // program for screen readers once its window is out.
  g_set_prgname(std::string(ProductBrand::hostIdentifier).c_str());
  g_set_application_name(std::string(ProductBrand::displayName).c_str());
  const bool wayland = chosen.kind == DesktopSession::wayland;
  gdk_set_allowed_backends(wayland ? "wayland" : "x11");
  const int connection = wayland ? handWaylandConnectionToToolkit() : -1;
  // GLib's and GTK's threads start now.
  bool opened = false;
  started = true;
  startThreadsLeavingSignalsToMain([&] { opened = gtk_init_check(); });
  if (!opened || !gdk_display_get_default()) {
    // The X display answered, so it is GTK that cannot use it (GDK_BACKEND
    // naming another kind, say): the next module may. A Wayland connection
    // handed to GTK is spent, and the next module goes to X11.
    if (wayland) unusable.push_back({chosen.kind, chosen.name, DisplayProblem::refused});
    return DesktopSession::none;
  }
  watchDisplayConnection(toolkitConnection(chosen.kind, connection));
  handLaunchersTokenToToolkit(chosen.kind);
  // The library's styles and settings without an application object: no
  // bus name to claim on the way to the first frame.
  startThreadsLeavingSignalsToMain(adw_init);
  return chosen.kind;
}

bool gtkStarted() { return started; }
