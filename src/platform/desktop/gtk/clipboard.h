#pragma once

#include <string_view>

// Where no helper could take the text: puts it on the toolkit's clipboard
// and serves it until the compositor has copied it for after our exit, as
// mutter does for text (a few seconds at most). True when it has.
bool keepOnGtkClipboard(std::string_view text);
