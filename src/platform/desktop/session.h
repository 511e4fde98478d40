#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/desktop/module.h"
#include "platform/platform.h"

enum class DesktopToolkit { qt, gtk };

// The toolkits to try, best first. A GNOME Wayland session gets the
// desktop's own alert; everywhere else the compositor or window manager
// frames a Qt window at home, GNOME on X11 included. currentDesktop is
// XDG_CURRENT_DESKTOP, a colon-separated list.
std::array<DesktopToolkit, 2> toolkitOrder(std::string_view currentDesktop, bool waylandNamed);

// Loads the first of the toolkits' modules that can be loaded and really
// use a display, and lets it fill the platform's activation and dialog
// slots. When none can, the platform stays as it was and one line on
// standard error says why.
std::optional<DesktopBackend> openDesktop(Platform& platform, const std::filesystem::path& bundle,
                                          const std::array<DesktopToolkit, 2>& toolkits,
                                          const PlatformTexts& texts);

// Writes through the session's clipboard helper, or the toolkit's clipboard
// where the helper cannot take the text.
void writeDesktopClipboard(const DesktopBackend& desktop, std::string_view text,
                           const PlatformTexts& texts);
