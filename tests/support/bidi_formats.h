#pragma once

#include <string>
#include <vector>

// Formats that would reorder the program's sentence around them if the
// toolkit took their bidirectional controls at their word; both dialogs'
// tests lay out the same rows.
struct BidiFormats {
  const char* row;
  std::vector<std::string> formats;
};

inline const std::vector<BidiFormats> kBidiFormats = {
    {"right-to-left override", {"pdf", "\u202eabc"}},
    {"right-to-left embedding", {"\u202babc", "pdf"}},
    {"right-to-left isolate left open", {"\u2067abc"}},
    {"a stray pop, then an override", {"\u2069\u202eabc"}},
    {"line feed, then an override", {"a\n\u202eabc"}},
    {"right-to-left letters", {"\u05e2\u05d1\u05e8\u05d9\u05ea"}},
};
