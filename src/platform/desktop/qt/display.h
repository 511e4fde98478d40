#pragma once

#include <string>

#include "platform/desktop/module.h"

// Which kind of display this process can really use, Wayland first; when
// none, why (each named display and what is wrong with it).
DesktopSession reachableDisplay(std::string& why);
