#pragma once

#include <filesystem>
#include <optional>

#include "platform/desktop/module.h"
#include "platform/platform.h"

// Loads the desktop module from the bundle and, when it can really use a
// display, lets it fill the platform's activation and dialog slots. Without
// a usable display the platform stays as it was and one line on standard
// error says why.
std::optional<DesktopBackend> openDesktop(Platform& platform, const std::filesystem::path& bundle);

// Writes through the session's clipboard helper, or the toolkit's clipboard
// where the helper cannot take the text.
void writeDesktopClipboard(const DesktopBackend& desktop, std::string_view text);
