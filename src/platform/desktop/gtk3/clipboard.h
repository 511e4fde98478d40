#pragma once

#include <string_view>

// Where no helper could take the text: puts it on the toolkit's own
// clipboard. On X11, hands it to the clipboard manager through GTK's own
// hand-over (the manager's SAVE_TARGETS), serving it until the manager has
// it or GTK gives up on it. True when a manager has read it and so keeps it
// beyond our exit; false when it lasts only while we run, which is all
// Wayland promises.
bool keepOnGtk3Clipboard(std::string_view text);
