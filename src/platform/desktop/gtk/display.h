#pragma once

#include <vector>

#include "platform/desktop/module.h"

// Opens GTK on the session's Wayland display, set up to show one alert fast
// and quietly: the cairo renderer unless the user chose one, no wait on the
// settings portal, the launcher's activation token handed to GTK, nothing of
// GLib's logging on standard error. Wayland or, with unusable filled, none.
DesktopSession openGtkDisplay(std::vector<UnusableDisplay>& unusable);

// Whether GTK has been started in this process, on a display it could use
// or not: a failed start has registered its types all the same.
bool gtkStarted();
