#pragma once

#include <string_view>

#include "platform/platform.h"

// The dialog for a session without a display. On a terminal it takes single
// keys: Enter or 1 for the first (default) button, 2, Esc or q for the
// second. Otherwise it reads a line: empty or 1 is the first, 2, q or Esc the
// second. End of input always means the second.
DialogChoice runTerminalDialog(const DialogContents& contents, int inFd, int outFd);

inline constexpr std::string_view kHandedToTerminal =
    "The diagnostics report was handed to the terminal's clipboard (the terminal must allow "
    "programs to set it).\n";

// OSC 52 to the controlling terminal, which puts the text on the user's
// clipboard, over SSH too, followed by one line saying so. Without a
// controlling terminal, one line on standard error says it could not be done.
void writeTerminalClipboard(std::string_view text);
