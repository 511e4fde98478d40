/*
 * Entry point that probes for a reachable display and, only when there is one, fills the
 * platform's activation and dialog slots with the Qt versions.
 */
#include <filesystem>

#include "platform/desktop/desktop_plugin.h"
#include "platform/desktop/qt_dialog.h"

extern "C" __attribute__((visibility("default"))) DesktopSession openDesktopSession(
    Platform& platform, const char* bundlePath) {
  const DesktopSession session = reachableDisplay();
  if (session == DesktopSession::none) return session;
  // Holds its own path, not the caller's pointer.
  platform.activate = [session, bundle = std::filesystem::path(bundlePath)] {
    activateDesktopApplication(session, bundle);
  };
  platform.runDialog = runDesktopDialog;
  return session;
}

static_assert(std::is_same_v<decltype(&openDesktopSession), OpenDesktopFunction>);
