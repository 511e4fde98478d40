#pragma once

#include <vector>

#include "platform/desktop/module.h"

// Opens GTK on the session's Wayland display or, where there is none that
// can be used, its X display, set up to show one alert fast and quietly: the
// cairo renderer and no GL unless the user chose a renderer, no wait on the
// settings portal, the launcher's activation token or startup id handed to
// GTK, nothing of GLib's logging on standard error. Wayland, X11 or, with
// unusable filled, none.
DesktopSession openGtkDisplay(std::vector<UnusableDisplay>& unusable);

// Whether GTK has been started in this process, on a display it could use
// or not: a failed start has registered its types all the same.
bool gtkStarted();
