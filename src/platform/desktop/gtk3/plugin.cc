#include <string>
#include <type_traits>

#include "platform/desktop/display_loss.h"
#include "platform/desktop/gtk3/clipboard.h"
#include "platform/desktop/gtk3/dialog.h"
#include "platform/desktop/gtk3/display.h"
#include "platform/desktop/module.h"

extern "C" __attribute__((visibility("default"))) void openDesktopSession(Platform& platform,
                                                                          const char* bundlePath,
                                                                          DesktopBackend* result) {
  DesktopBackend& backend = *result;
  // Before the toolkit starts, which starts watching the display.
  whenDisplayCloses(backend.displayClosed);
  backend.session = openGtk3Display(backend.unusable);
  if (gtk3Started()) backend.startedGtk = StartedGtk::gtk3;
  if (backend.session == DesktopSession::none) return;
  // GTK starts with the display, which it alone can tell usable; the
  // application's identity went to it then.
  platform.activate = [] {};
  platform.runDialog = [bundle = std::string(bundlePath)](const DialogContents& contents) {
    return runGtk3Dialog(contents, bundle.c_str());
  };
  backend.keepOnToolkitClipboard = keepOnGtk3Clipboard;
}

static_assert(std::is_same_v<decltype(&openDesktopSession), OpenDesktopFunction>);
