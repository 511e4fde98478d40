#pragma once

#include <filesystem>
#include <vector>

#include "platform/desktop/module.h"

// Which kind of display this process can really use, Wayland first, with the
// toolkit's environment set for it: shared-memory buffers where the
// compositor draws the frame, the launcher's activation token under the name
// Qt reads. When none, each named display and what is wrong with it.
DesktopSession openQtDisplay(std::vector<UnusableDisplay>& unusable);

// Starts the toolkit on that display: the application object, as a regular
// application that the taskbar and window manager show under the product's
// name, nothing of the toolkit's own output on standard error, the display
// watched, and the start-up work on threads beside it.
void startQtApplication(DesktopSession session, const std::filesystem::path& bundle);
