/*
 * Checks the terminal text functions with tables of inputs and exact results. The wrapping test
 * also joins the lines again with single spaces and compares that with the input, so a lost or
 * added character shows whatever the expected lines say.
 */
#include "platform/terminal/text.h"

#include <gtest/gtest.h>

TEST(TerminalText, ControlCharactersBecomeVisible) {
  const struct {
    // A std::string, not a pointer, so that the row with a NUL inside keeps all its 8 bytes. Some
    // literals below are split because a hex escape would otherwise take the digits after it as
    // its own.
    std::string in;
    std::string out;
  } cases[] = {
      {"plain text, Кабинки", "plain text, Кабинки"},
      {"\x1b[2J\x1b]52;c;aGk=\x07", "␛[2J␛]52;c;aGk=␇"},
      {"line\nbreak\ttab\rreturn", "line␊break␉tab␍return"},
      {std::string("nul\0byte", 8), "nul␀byte"},
      {"del\x7f", "del␡"},
      {"c1 \xC2\x9B"
       "31m",
       "c1 \xEF\xBF\xBD"
       "31m"},  // U+009B, the 8-bit CSI
      {"bidi \xE2\x80\xAE"
       "txt",
       "bidi \xEF\xBF\xBD"
       "txt"},  // U+202E
      {"bad \xFF\xC3", "bad \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"emoji 😀", "emoji 😀"},
  };
  for (const auto& c : cases) EXPECT_EQ(terminalSafe(c.in), c.out) << c.in;
}

TEST(TerminalText, WrapsAtSpacesKeepingEveryCharacter) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* row;
    const char* text;
    std::size_t width;
    Lines lines;
    // Set where a break falls inside a word: it stands for no space, so joining with spaces would
    // not give the text back.
    bool splitsAWord = false;
  } cases[] = {
      {"plain", "Version 2.4 is ready.", 11, {"Version 2.4", "is ready."}},
      {"code points, not bytes", "Версия 2.4 готова.", 10, {"Версия 2.4", "готова."}},
      {"a word longer than a line", "abcdefghij", 4, {"abcd", "efgh", "ij"}, true},
      {"split word then more", "abcdefghij k", 4, {"abcd", "efgh", "ij k"}, true},
      {"a run of spaces", "a  b", 10, {"a  b"}},
      {"empty version", "Version  is ready.", 40, {"Version  is ready."}},
      {"empty version at the break", "Version  is ready.", 9, {"Version ", "is ready."}},
      {"empty version, other widths", "Version  is ready.", 12, {"Version  is", "ready."}},
      {"run longer than the rest of the line", "ab     cd", 4, {"ab  ", " ", "cd"}},
      {"leading spaces", "  a b", 10, {"  a b"}},
      {"leading spaces at the break", "  ab cd", 4, {"  ab", "cd"}},
      {"trailing spaces", "a b  ", 10, {"a b  "}},
      {"trailing spaces past the width", "abc   ", 4, {"abc ", " "}},
      {"only spaces", "   ", 2, {"  ", ""}},
      {"empty", "", 10, {}},
  };
  for (const auto& c : cases) {
    const Lines lines = wrapText(c.text, c.width);
    EXPECT_EQ(lines, c.lines) << c.row;
    std::string joined;
    for (const std::string& line : lines) {
      // Compares addresses, not contents, since a later line may equal the first.
      if (&line != &lines.front()) joined += ' ';
      joined += line;
    }
    if (!c.splitsAWord) {
      EXPECT_EQ(joined, c.text) << c.row << ": each break stands for one space";
    }
  }
}

// The lengths cover a full group and both kinds of remainder. The last row has the top bit set in
// every byte, which goes wrong if bytes are widened with their sign.
TEST(TerminalText, Base64) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
  for (const auto& c : cases) EXPECT_EQ(base64(c.in), c.out) << c.in;
}
