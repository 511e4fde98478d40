#pragma once

#include <cstddef>
#include <string_view>

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes one code point at text[i], advancing i; ill-formed input (bad or
// overlong sequences, surrogates, past U+10FFFF, cut short) yields U+FFFD
// and consumes one byte.
char32_t nextCodePoint(std::string_view text, std::size_t& i);
