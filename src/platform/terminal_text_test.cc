/*
 * Runs three text helpers over fixed inputs: terminalSafe must turn control and direction-changing
 * characters into visible symbols, wrapText must break a text at a width, and base64 must encode
 * raw bytes.
 */
#include "platform/terminal_text.h"

#include <gtest/gtest.h>

TEST(TerminalText, ControlCharactersBecomeVisible) {
  const struct {
    // A std::string, because one row holds a NUL byte at which a C string would end.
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

TEST(TerminalText, WrapsOnWordsCountingCodePoints) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(wrapText("Version 2.4 is ready.", 11), (Lines{"Version 2.4", "is ready."}));
  // "Версия 2.4" is 10 code points but 16 bytes, so counting bytes would break this line too
  // early.
  EXPECT_EQ(wrapText("Версия 2.4 готова.", 10), (Lines{"Версия 2.4", "готова."}));
  // A word longer than the width is cut at the width.
  EXPECT_EQ(wrapText("abcdefghij", 4), (Lines{"abcd", "efgh", "ij"}));
  EXPECT_EQ(wrapText("a  b", 10), (Lines{"a b"}));
  EXPECT_EQ(wrapText("", 10), Lines{});
}

TEST(TerminalText, Base64) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
  for (const auto& c : cases) EXPECT_EQ(base64(c.in), c.out) << c.in;
}
