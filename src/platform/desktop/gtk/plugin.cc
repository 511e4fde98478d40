#include <type_traits>

#include "platform/desktop/display_loss.h"
#include "platform/desktop/gtk/clipboard.h"
#include "platform/desktop/gtk/dialog.h"
#include "platform/desktop/gtk/display.h"
#include "platform/desktop/module.h"

extern "C" __attribute__((visibility("default"))) void openDesktopSession(Platform& platform,
                                                                          const char*,
                                                                          DesktopBackend* result) {
  DesktopBackend& backend = *result;
  // Before the display opens, which starts watching it.
  whenDisplayCloses(backend.displayClosed);
  backend.session = openGtkDisplay(backend.unusable);
  if (backend.session == DesktopSession::none) return;
  // The toolkit is up once the display is open; the application's identity
  // went to it then.
  platform.activate = [] {};
  platform.runDialog = runGtkDialog;
  backend.keepOnToolkitClipboard = keepOnGtkClipboard;
}

static_assert(std::is_same_v<decltype(&openDesktopSession), OpenDesktopFunction>);
