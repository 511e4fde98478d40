#include <cstdlib>
#include <filesystem>

#include "platform/desktop/display_check.h"
#include "platform/desktop/display_loss.h"
#include "platform/desktop/module.h"
#include "platform/desktop/qt/dialog.h"
#include "platform/desktop/qt/display.h"
#include "platform/desktop/qt/x11_clipboard_manager.h"
#include "platform/process/environment.h"

extern "C" __attribute__((visibility("default"))) void openDesktopSession(Platform& platform,
                                                                          const char* bundlePath,
                                                                          DesktopBackend* result) {
  DesktopBackend& backend = *result;
  backend.session = reachableDisplay(backend.unusable);
  if (backend.session == DesktopSession::none) return;
  if (backend.session == DesktopSession::wayland) {
    // A widget dialog draws in software: shared-memory buffers spare loading
    // a GL stack the window would never use, unless the user chose otherwise.
    // They also leave the window without the frame Qt draws itself, so only
    // where the compositor draws one.
    if (waylandCompositorDrawsFrames()) setenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none", 0);
    // Qt reads the launcher's activation token only under its Wayland name;
    // GNOME's launcher passes it as the startup id. No helper inherits it.
    if (!named("XDG_ACTIVATION_TOKEN") && named("DESKTOP_STARTUP_ID")) {
      setenv("XDG_ACTIVATION_TOKEN", std::getenv("DESKTOP_STARTUP_ID"), 1);
    }
    unsetenv("DESKTOP_STARTUP_ID");
  }
  platform.activate = [session = backend.session, bundle = std::filesystem::path(bundlePath)] {
    activateDesktopApplication(session, bundle);
  };
  platform.runDialog = runDesktopDialog;
  whenDisplayCloses(std::move(backend.displayClosed));
  backend.keepOnToolkitClipboard = [session = backend.session](std::string_view text) {
    return keepOnToolkitClipboard(session, text);
  };
}

static_assert(std::is_same_v<decltype(&openDesktopSession), OpenDesktopFunction>);
