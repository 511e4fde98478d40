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
  // Before the toolkit starts, which starts watching the display.
  whenDisplayCloses(backend.displayClosed);
  backend.session = openGtkDisplay(backend.unusable);
  if (gtkStarted()) backend.startedGtk = StartedGtk::gtk4;
  if (backend.session == DesktopSession::none) return;
  // GTK starts with the display, which it alone can tell usable; the
  // application's identity went to it then.
  platform.activate = [] {};
  platform.runDialog = runGtkDialog;
  backend.keepOnToolkitClipboard = keepOnGtkClipboard;
}

static_assert(std::is_same_v<decltype(&openDesktopSession), OpenDesktopFunction>);
