#pragma once

#include "platform/platform.h"

// For a session without a display: the terminal dialog and OSC 52.
Platform terminalPlatform();

// The desktop backend when a display can really be opened, the terminal one
// otherwise. The desktop toolkit is loaded only in the first case, so a run
// in a terminal never pays for it.
Platform chooseBackend();
