#include "platform/desktop/gtk3/display.h"

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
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
// The launcher's activation token, kept for the dialog's first frame.
std::optional<std::string> launchersToken;

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return value;
}

// Whether the session has a D-Bus session bus to find: named, or at its
// usual place in the runtime directory.
bool sessionBusNamed() {
  if (named("DBUS_SESSION_BUS_ADDRESS")) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && std::filesystem::exists(std::string(runtime) + "/bus");
}

// Which display GTK may open, and the descriptor it will use for it.
struct Chosen {
  DesktopSession session = DesktopSession::none;
  int connection = -1;
};

Chosen chooseDisplay(std::vector<UnusableDisplay>& unusable) {
  if (named("WAYLAND_DISPLAY")) {
    if (const auto problem = waylandProblem()) {
      unusable.push_back({DesktopSession::wayland, std::getenv("WAYLAND_DISPLAY"), *problem});
    } else {
      gdk_set_allowed_backends("wayland");
      return {DesktopSession::wayland, handWaylandConnectionToToolkit()};
    }
  }
  if (named("DISPLAY")) {
    if (const auto problem = x11Problem()) {
      unusable.push_back({DesktopSession::x11, std::getenv("DISPLAY"), *problem});
    } else {
      gdk_set_allowed_backends("x11");
      return {DesktopSession::x11, -1};
    }
  }
  return {};
}

// The first frame is committed with the window's first buffer; GTK paints
// the next one only once the compositor has shown that one, and so has
// mapped the surface. Then the token goes with the focus request.
void activateOnSecondFrame(GdkFrameClock* clock, GtkWindow* window) {
  const int frames = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(window), "frames-painted")) + 1;
  g_object_set_data(G_OBJECT(window), "frames-painted", GINT_TO_POINTER(frames));
  if (frames == 1) {
    gtk_widget_queue_draw(GTK_WIDGET(window));
    return;
  }
  g_signal_handlers_disconnect_by_data(clock, window);
  if (!launchersToken) return;
  // Used up by the next request for the focus.
  gdk_wayland_display_set_startup_notification_id(gtk_widget_get_display(GTK_WIDGET(window)),
                                                  launchersToken->c_str());
  launchersToken.reset();
  gtk_window_present(window);
}

}  // namespace

DesktopSession openGtk3Display(std::vector<UnusableDisplay>& unusable) {
  const Chosen chosen = chooseDisplay(unusable);
  if (chosen.session == DesktopSession::none) return DesktopSession::none;
  silenceGLib();
  // The X11 resource name and the Wayland app id are the desktop file's
  // identifier, so that docks and switchers find the desktop entry.
  g_set_prgname(std::string(ProductBrand::hostIdentifier).c_str());
  g_set_application_name(std::string(ProductBrand::displayName).c_str());
  // On X11 GTK takes the launcher's startup id from the environment itself
  // (and unsets it). On Wayland the launcher's token, under either name
  // (GNOME's launcher passes it as the startup id), is kept for the dialog
  // once it is on screen. No helper inherits it.
  auto token = variable("XDG_ACTIVATION_TOKEN");
  if (!token) token = variable("DESKTOP_STARTUP_ID");
  if (chosen.session == DesktopSession::wayland) launchersToken = token;
  ::unsetenv("XDG_ACTIVATION_TOKEN");
  if (chosen.session == DesktopSession::wayland) ::unsetenv("DESKTOP_STARTUP_ID");
  // The accessibility bus is found through the session bus, and on X11
  // through the root window too; with neither, GTK's bridge to it can only
  // fail, and keeps what it allocated on the way.
  if (!sessionBusNamed() &&
      (chosen.session == DesktopSession::wayland || !x11NamesAccessibilityBus())) {
    ::setenv("NO_AT_BRIDGE", "1", 0);
  }
  // GLib's and GTK's threads start now.
  bool opened = false;
  started = true;
  startThreadsLeavingSignalsToMain([&] { opened = gtk_init_check(nullptr, nullptr); });
  const char* name =
      std::getenv(chosen.session == DesktopSession::wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
  if (!opened) {
    unusable.push_back({chosen.session, name ? name : "",
                        chosen.session == DesktopSession::wayland ? DisplayProblem::refused
                                                                  : DisplayProblem::cannotOpen});
    return DesktopSession::none;
  }
  // The X11 resource class is the product's name, as Qt's is; GTK sets its
  // own while it starts.
  gdk_set_program_class(std::string(ProductBrand::displayName).c_str());
  GdkDisplay* display = gdk_display_get_default();
  if (chosen.session == DesktopSession::x11) {
    watchDisplayConnection(ConnectionNumber(gdk_x11_display_get_xdisplay(display)));
  } else {
    watchDisplayConnection(chosen.connection);
  }
  return chosen.session;
}

void activateOnceShown(GtkWidget* window) {
  if (!launchersToken) return;
  g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* realized, gpointer) {
                     g_signal_connect_object(gtk_widget_get_frame_clock(realized), "after-paint",
                                             G_CALLBACK(+[](GdkFrameClock* clock, gpointer data) {
                                               activateOnSecondFrame(clock, GTK_WINDOW(data));
                                             }),
                                             realized, G_CONNECT_DEFAULT);
                   }),
                   nullptr);
}

bool gtk3Started() { return started; }
