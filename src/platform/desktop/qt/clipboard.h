#pragma once

#include <string_view>

// Where no helper could take the text: puts it on the toolkit's own
// clipboard. On X11, asks the clipboard manager to keep it and serves it
// until the manager has it. True when a manager now keeps it beyond our
// exit; false when it lasts only while we run, which is all Wayland
// promises.
bool keepOnQtClipboard(std::string_view text);
