#include <clocale>
#include <cstdint>
#include <cwctype>

#include "platform/json/utf8.h"
#include "platform/json/value.h"

namespace {

// UTF-16 code-unit order: supplementary planes (surrogates) sort between
// U+D7FF and U+E000.
std::uint32_t utf16Rank(char32_t cp) {
  if (cp >= 0xE000 && cp <= 0xFFFF) return cp + 0x110000;
  return cp;
}

char32_t folded(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + ('a' - 'A') : cp;
  // The C.UTF-8 locale carries the full Unicode case tables whatever the
  // user's locale is; the program itself never sets one.
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (!utf8) return cp;
  return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(cp), utf8));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Negative, zero or positive as a sorts before, with or after b under the
// numeric, case-insensitive comparison.
int compareLoosely(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t endA = i, endB = j;
      while (endA < a.size() && isDigit(a[endA])) ++endA;
      while (endB < b.size() && isDigit(b[endB])) ++endB;
      std::string_view digitsA = a.substr(i, endA - i), digitsB = b.substr(j, endB - j);
      while (digitsA.size() > 1 && digitsA.front() == '0') digitsA.remove_prefix(1);
      while (digitsB.size() > 1 && digitsB.front() == '0') digitsB.remove_prefix(1);
      if (digitsA.size() != digitsB.size()) return digitsA.size() < digitsB.size() ? -1 : 1;
      if (const int c = digitsA.compare(digitsB); c != 0) return c;
      i = endA, j = endB;
      continue;
    }
    const std::uint32_t x = utf16Rank(folded(nextCodePoint(a, i)));
    const std::uint32_t y = utf16Rank(folded(nextCodePoint(b, j)));
    if (x != y) return x < y ? -1 : 1;
  }
  return (i < a.size()) - (j < b.size());
}

int compareLiterally(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const std::uint32_t x = utf16Rank(nextCodePoint(a, i));
    const std::uint32_t y = utf16Rank(nextCodePoint(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  if ((i < a.size()) != (j < b.size())) return (i < a.size()) - (j < b.size());
  // Only ill-formed keys, each such byte read as U+FFFD, get here; their bytes
  // keep the order total.
  return a.compare(b);
}

}  // namespace

bool platformKeyLess(std::string_view a, std::string_view b) {
  if (const int loose = compareLoosely(a, b); loose != 0) return loose < 0;
  return compareLiterally(a, b) < 0;
}
