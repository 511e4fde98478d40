#pragma once

#include <filesystem>
#include <optional>

#include "platform/platform.h"

// For a session without a display: the terminal dialog and OSC 52. The
// version comes from the bundle's Info.plist, if there is a bundle.
Platform terminalPlatform(std::optional<std::filesystem::path> bundle, const PlatformTexts& texts);

// The desktop backend when a display can really be opened, the terminal one
// otherwise. The desktop toolkit is loaded only in the first case, so a run
// in a terminal never pays for it.
Platform chooseBackend(const PlatformTexts& texts);
