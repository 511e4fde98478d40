/*
 * Prepares text for a terminal in three independent steps: making control characters visible,
 * wrapping at a width, and encoding as base64. The first decodes each code point, swaps it where
 * needed and encodes it again. Wrapping changes no characters and measures in code points, not
 * bytes or screen columns. The dialog wraps text already made safe, so the only line breaks are
 * those it adds itself.
 */
#include "platform/terminal/text.h"

#include <algorithm>
#include <cstdint>

#include "platform/json/utf8.h"

namespace {

// Expects a code point up to U+10FFFF. ESC's picture U+241B takes the three-byte branch and
// becomes E2 90 9B.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The pictures lie in the order of the controls, so ESC, 0x1B, gives 0x241B. DEL is outside that
// run and needs its own case. Newline and tab are replaced like the rest.
char32_t visible(char32_t cp) {
  if (cp < 0x20) return 0x2400 + cp;  // ␀ … ␟
  if (cp == 0x7F) return 0x2421;      // ␡
  if (cp >= 0x80 && cp <= 0x9F) return kReplacementCharacter;
  // Reordering controls could make the terminal show text other than what it holds.
  if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069))
    return kReplacementCharacter;
  return cp;
}

}  // namespace

std::string terminalSafe(std::string_view utf8) {
  std::string out;
  // Only a first guess: a control of one byte grows to a picture of three.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) appendUtf8(out, visible(nextCodePoint(utf8, i)));
  return out;
}

// The width must be at least 1. An empty text gives no lines at all, not one empty line.
std::vector<std::string> wrapText(std::string_view utf8, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t used = 0;
  const auto breakLine = [&] {
    lines.push_back(std::move(line));
    // A moved-from string has no guaranteed content, so it is cleared before reuse.
    line.clear(), used = 0;
  };
  // Spaces are shown as they are; one that meets a full line is the break.
  const auto addSpaces = [&](std::size_t count) {
    for (; count > 0; --count) {
      if (used == width) {
        breakLine();
      } else {
        line += ' ', ++used;
      }
    }
  };
  // A word longer than a line is split where the line ends.
  const auto addWord = [&](std::string_view word) {
    for (std::size_t i = 0; i < word.size();) {
      std::size_t next = i;
      nextCodePoint(word, next);
      // Checked before adding, not after, so a word that just fills the line leaves no empty line
      // behind it.
      if (used == width) breakLine();
      line.append(word.substr(i, next - i)), ++used;
      i = next;
    }
  };
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t wordStart = utf8.find_first_not_of(' ', i);
    // With no word left wordStart is npos, and the minimum makes the rest of the text the run.
    const std::size_t spaces = std::min(wordStart, utf8.size()) - i;
    if (wordStart == std::string_view::npos) {
      addSpaces(spaces);  // trailing spaces belong to the text too
      break;
    }
    const std::size_t wordEnd = std::min(utf8.find(' ', wordStart), utf8.size());
    const std::string_view word = utf8.substr(wordStart, wordEnd - wordStart);
    std::size_t wordWidth = 0;
    for (std::size_t k = 0; k < word.size(); ++wordWidth) nextCodePoint(word, k);
    // At width 9, "Version  is" would need 7 + 2 + 2 = 11, so one space stays after "Version" and
    // the other becomes the break. Nothing is used only before the first word, where leading
    // spaces are kept instead.
    if (spaces > 0 && used > 0 && used + spaces + wordWidth > width) {
      // The line breaks at the run's last space; the others stay visible.
      addSpaces(spaces - 1);
      breakLine();
    } else {
      addSpaces(spaces);
    }
    addWord(word);
    i = wordEnd;
  }
  // A break that was the text's last space still ends a line.
  if (!line.empty() || !lines.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte such as 0xFF would otherwise spread ones over
    // the bits above it. "foo" is 0x666F6F, cut into 25, 38, 61, 47, which is "Zm9v".
    const std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16 |
                            static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                            static_cast<std::uint8_t>(bytes[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    // The absent bytes count as zero bits: "f" gives 25 and 32, "Zg", then two '=' to fill the
    // group of four.
    std::uint32_t n = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}
