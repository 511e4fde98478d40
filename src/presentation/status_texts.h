#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Formats shown in a window, counted in bytes as the service sent them; a
// longer list is cut at a format. Either toolkit lays out this much, wrapped,
// in a few tens of milliseconds (a label takes about 3 ms a kilobyte, and
// is laid out several times before it is shown); the copied report keeps
// every format.
inline constexpr std::size_t kShownFormatsBytes = 4 * 1024;

struct StatusTexts {
  std::string informativeText;
  // The same sentence as a window shows it: each format isolated, so that no
  // text of the service's can reorder the sentence around it, and a list
  // past kShownFormatsBytes cut at a format, with how many were left out.
  std::string shownText;
  std::string copyTitle;
  std::string closeTitle;
};

bool isRussianUI(std::string_view uiLocale);

// The text between first-strong isolate and pop directional isolate, which
// makes it one neutral unit to the text around it. Isolates it opens are
// closed; what would end the isolate early (a pop with none of its own
// open, a paragraph separator) is shown as a visible symbol instead.
std::string bidiIsolated(std::string_view utf8);

StatusTexts statusTexts(bool russianUI, std::string_view applicationVersion, bool healthPresent,
                        const std::vector<std::string>& formats, std::int64_t activeSessions,
                        std::int64_t maxSessions);
