#include "platform/desktop/gtk/display.h"

#include <adwaita.h>
#include <gdk/wayland/gdkwayland.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "brand/product_brand.h"
#include "platform/desktop/display_check.h"
#include "platform/desktop/display_loss.h"
#include "platform/process/environment.h"
#include "platform/process/thread_signals.h"

namespace {

// The toolkit says so here before it ends the process for a broken display
// connection.
GLogWriterOutput dropLog(GLogLevelFlags, const GLogField*, gsize, gpointer) {
  endRunIfDisplayClosed();
  return G_LOG_WRITER_HANDLED;
}
void dropText(const gchar*) {}

// GTK, GLib and libadwaita talk on standard error ("mapped without a
// transient parent" on every run); what the user should know we say
// ourselves.
void silenceToolkit() {
  static bool silenced = false;
  if (silenced) return;
  silenced = true;
  g_log_set_writer_func(dropLog, nullptr, nullptr);
  g_set_printerr_handler(dropText);
}

bool started = false;

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return value;
}

}  // namespace

DesktopSession openGtkDisplay(std::vector<UnusableDisplay>& unusable) {
  if (!named("WAYLAND_DISPLAY")) return DesktopSession::none;
  const std::string name = std::getenv("WAYLAND_DISPLAY");
  if (const auto problem = waylandProblem()) {
    unusable.push_back({DesktopSession::wayland, name, *problem});
    return DesktopSession::none;
  }
  silenceToolkit();
  // The GL renderer loads Mesa and its drivers for one small alert: several
  // times the start-up and the memory of cairo, for the same picture.
  if (!named("GSK_RENDERER")) ::setenv("GSK_RENDERER", "cairo", 1);
  // The portal's settings would be read synchronously before the first
  // frame; GSettings still give the colour scheme.
  ::setenv("ADW_DISABLE_PORTAL", "1", 1);
  // The Wayland app id is the desktop file's identifier, so the shell shows
  // the product's icon and name; the dialog renames the program for screen
  // readers once its window is out.
  g_set_prgname(std::string(ProductBrand::hostIdentifier).c_str());
  g_set_application_name(std::string(ProductBrand::displayName).c_str());
  // On X11 mutter frames the Qt window itself, and GTK would load GL there.
  gdk_set_allowed_backends("wayland");
  const int connection = handWaylandConnectionToToolkit();
  // GLib's and GTK's threads start now.
  bool opened = false;
  started = true;
  startThreadsLeavingSignalsToMain([&] { opened = gtk_init_check(); });
  if (!opened) {
    unusable.push_back({DesktopSession::wayland, name, DisplayProblem::refused});
    return DesktopSession::none;
  }
  watchDisplayConnection(connection);
  // GTK 4.8 reads no XDG_ACTIVATION_TOKEN and would mint a token of its own:
  // the launcher's is the display's startup id instead, which the first
  // window to take the focus uses up. No helper inherits it.
  if (const auto token = variable("XDG_ACTIVATION_TOKEN")) {
    gdk_wayland_display_set_startup_notification_id(gdk_display_get_default(), token->c_str());
  }
  ::unsetenv("XDG_ACTIVATION_TOKEN");
  // The library's styles and settings without an application object: no
  // bus name to claim on the way to the first frame.
  startThreadsLeavingSignalsToMain(adw_init);
  return DesktopSession::wayland;
}

bool gtkStarted() { return started; }
