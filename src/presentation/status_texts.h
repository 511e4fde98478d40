#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The formats' part of a window's sentence at most, in bytes as the window
// shows it (separators and isolate marks included); a longer list is cut at
// a format. Either toolkit lays out this much, wrapped, in a few tens of
// milliseconds (a label takes about 3 ms a kilobyte, and is laid out several
// times before it is shown); the copied report keeps every format.
inline constexpr std::size_t kShownFormatsBytes = 4 * 1024;
// And at most this many formats, however short: the layout's cost follows
// the words as much as the bytes (GNOME's alert spends about 40 ms on 256
// one-character names, 3 on 64), and no line may break before a comma, so a
// run of empty names is one word as wide as the list, broken between
// characters. Past a few dozen names a sentence is not read name by name.
inline constexpr std::size_t kShownFormatsCount = 64;

struct StatusTexts {
  std::string informativeText;
  // The same sentence as a window shows it: each format as shownFormat
  // gives it, and a list past kShownFormatsBytes or kShownFormatsCount cut
  // at a format, with how many were left out.
  std::string shownText;
  // The window's sentence as screen readers and braille displays are given
  // it: the same list, cut at the same format with the same count, but each
  // format as accessibleFormat gives it, so that no mark of the program's
  // own is in it. Equal to informativeText wherever no format is cut off and
  // none holds a control character.
  std::string accessibleText;
  std::string copyTitle;
  std::string closeTitle;
};

bool isRussianUI(std::string_view uiLocale);

// A format as a window shows it. What would break the sentence's line or
// end an isolate early (a line or paragraph separator, a tab, a pop with
// none of its own open) is shown as a visible symbol. A format that could
// reorder the sentence around it (one holding a right-to-left letter or a
// bidirectional control) is put between first-strong isolate and pop
// directional isolate, which makes it one neutral unit to the text around
// it, with the isolates it opens closed; any other is left as it is, as no
// isolate would change how it reads.
std::string shownFormat(std::string_view utf8);

// A format as screen readers are given it, with the characters the terminal
// shows as symbols shown so (controls as their pictures or U+FFFD,
// bidirectional controls as U+FFFD) and line and paragraph separators as
// U+FFFD, as a window shows them; everything else as it stands.
std::string accessibleFormat(std::string_view utf8);

StatusTexts statusTexts(bool russianUI, std::string_view applicationVersion, bool healthPresent,
                        const std::vector<std::string_view>& formats, std::int64_t activeSessions,
                        std::int64_t maxSessions);
