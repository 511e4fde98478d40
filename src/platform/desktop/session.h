#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/desktop/module.h"
#include "platform/platform.h"

// gtk is GTK 4 with libadwaita, GNOME's own; gtk3 the toolkit of the other
// GTK desktops, which draws their themes.
enum class DesktopToolkit { qt, gtk, gtk3 };

using ToolkitOrder = std::array<DesktopToolkit, 3>;

// The toolkits to try, best first: each desktop's own alert, then the
// others. currentDesktop is XDG_CURRENT_DESKTOP, a colon-separated list
// whose first desktop the program knows decides.
ToolkitOrder toolkitOrder(std::string_view currentDesktop, bool waylandNamed);

// Whether the toolkit's module may still start in a process where an
// earlier module started that GTK: never GTK 3 beside GTK 4 or GTK 4 beside
// GTK 3, whose types share their names; nor Qt beside GTK 4, since Qt starts
// GTK 3 for its platform theme on GNOME.
bool mayStartAfter(DesktopToolkit toolkit, StartedGtk started);

// Loads the first of the toolkits' modules that can be loaded and really
// use a display, and lets it fill the platform's activation and dialog
// slots. When none can, the platform stays as it was and one line on
// standard error says why.
std::optional<DesktopBackend> openDesktop(Platform& platform, const std::filesystem::path& bundle,
                                          const ToolkitOrder& toolkits, const PlatformTexts& texts);

// Writes through the session's clipboard helper, or the toolkit's clipboard
// where the helper cannot take the text.
void writeDesktopClipboard(const DesktopBackend& desktop, std::string_view text,
                           const PlatformTexts& texts);
