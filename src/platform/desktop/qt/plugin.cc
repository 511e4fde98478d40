#include <cstdlib>
#include <filesystem>

#include "platform/desktop/display_loss.h"
#include "platform/desktop/module.h"
#include "platform/desktop/qt/dialog.h"
#include "platform/desktop/qt/display.h"
#include "platform/desktop/qt/x11_clipboard_manager.h"

extern "C" __attribute__((visibility("default"))) void openDesktopSession(Platform& platform,
                                                                          const char* bundlePath,
                                                                          DesktopBackend* result) {
  DesktopBackend& backend = *result;
  backend.session = reachableDisplay(backend.unusable);
  if (backend.session == DesktopSession::none) return;
  // A widget dialog draws in software: shared-memory buffers spare loading
  // a GL stack the window would never use, unless the user chose otherwise.
  if (backend.session == DesktopSession::wayland) {
    setenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none", 0);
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
