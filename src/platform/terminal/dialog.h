#pragma once

#include <string_view>

#include "platform/platform.h"

// The dialog for a session without a display. On a terminal it takes single
// keys: Enter or 1 for the first (default) button, 2, Esc or q for the
// second. Otherwise it reads a line: empty or 1 is the first, 2, q or Esc the
// second. End of input always means the second.
DialogChoice runTerminalDialog(const DialogContents& contents, const PlatformTexts& texts, int inFd,
                               int outFd);

// OSC 52 to the controlling terminal, which puts the text on the user's
// clipboard, over SSH too, followed by one line saying so. Without a
// controlling terminal, one line on standard error says it could not be done.
void writeTerminalClipboard(std::string_view text, const PlatformTexts& texts);
