/*
 * Picks a usable display and, only if there is one, hooks Qt's start, dialog and clipboard
 * functions into the caller's structures; the toolkit itself starts later, when activate is
 * called.
 */
#include <filesystem>
#include <type_traits>

#include "platform/desktop/display_loss.h"
#include "platform/desktop/module.h"
#include "platform/desktop/qt/clipboard.h"
#include "platform/desktop/qt/dialog.h"
#include "platform/desktop/qt/display.h"

extern "C" __attribute__((visibility("default"))) void openDesktopSession(Platform& platform,
                                                                          const char* bundlePath,
                                                                          DesktopBackend* result) {
  DesktopBackend& backend = *result;
  // Before the toolkit starts, which starts watching the display.
  whenDisplayCloses(backend.displayClosed);
  backend.session = openQtDisplay(backend.unusable);
  // The hooks below stay untouched; backend.unusable tells why each named display failed.
  if (backend.session == DesktopSession::none) return;
  // The toolkit starts with the run, beside the probe.
  platform.activate = [session = backend.session, bundle = std::filesystem::path(bundlePath)] {
    // Both arguments are the closure's own copies, so bundlePath need not outlive this call.
    startQtApplication(session, bundle);
  };
  platform.runDialog = runQtDialog;
  backend.keepOnToolkitClipboard = keepOnQtClipboard;
}

// An extern "C" name carries no parameter types, so a signature mismatch is caught here.
static_assert(std::is_same_v<decltype(&openDesktopSession), OpenDesktopFunction>);
