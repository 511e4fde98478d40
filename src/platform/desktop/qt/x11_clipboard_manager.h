#pragma once

#include <string_view>

#include "platform/desktop/module.h"

// Where no helper could take the text: puts it on the toolkit's own
// clipboard. True when a clipboard manager now keeps it beyond our exit;
// false when it lasts only while we run.
bool keepOnToolkitClipboard(DesktopSession session, std::string_view text);
