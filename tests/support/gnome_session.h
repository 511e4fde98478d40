#pragma once

#include <filesystem>
#include <string>

#include "support/program_view.h"

// What the tests read of a headless GNOME session that with_mutter.sh
// started (on Wayland or, with_mutter_x11.sh, on Xorg): mutter's own log,
// and its remote control's keys and screen pictures.

// Mutter's log of windows placed, shown and focused.
std::filesystem::path mutterLog();

// Mutter's log from the point a case starts.
struct CompositorLog {
  std::size_t start = readFile(mutterLog()).size();
  std::string since() const;
  // The first line matching, within a few seconds; its first group.
  std::string waitFor(const std::string& pattern) const;
};

// A line for the session's remote control; at once, and false, when nothing
// reads its pipe any more (opening it for writing would wait for ever).
bool tellSession(const std::string& line);

// The screen as the compositor shows it, as a PNG in a temporary file.
std::filesystem::path screenShot(const std::string& name);
