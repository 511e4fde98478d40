#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text the service sent may hold escape sequences; a terminal must only ever
// see them as visible symbols. C0 controls and DEL become their Unicode
// control pictures, C1 controls, bidi overrides and ill-formed bytes U+FFFD.
std::string terminalSafe(std::string_view utf8);

// Word-wraps at width code points without losing a character: a line break
// stands for exactly one space, every other space is kept (leading, trailing
// and runs alike), and only a word longer than a line is split elsewhere.
std::vector<std::string> wrapText(std::string_view utf8, std::size_t width);

std::string base64(std::string_view bytes);
