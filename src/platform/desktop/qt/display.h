#pragma once

#include <vector>

#include "platform/desktop/module.h"

// Which kind of display this process can really use, Wayland first; when
// none, each named display and what is wrong with it.
DesktopSession reachableDisplay(std::vector<UnusableDisplay>& unusable);
