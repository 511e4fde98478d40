/*
 * Compares the platform entries of the two catalogues row by row: each must be filled in, and each
 * must hold the expected number of {} in both languages. The table of rows is tied to the struct
 * at compile time, so it cannot fall behind it.
 */
#include "presentation/catalogue.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

int placeholders(std::string_view text) {
  int count = 0;
  // Each search starts two characters after the last match, so "{}: {}" counts as 2. Only the bare
  // form is counted, not one with an index or a format inside the braces.
  for (auto at = text.find("{}"); at != std::string_view::npos; at = text.find("{}", at + 2)) {
    ++count;
  }
  return count;
}

}  // namespace

// A translation that drops a placeholder would drop the display's name or
// the reason from the line.
TEST(Catalogue, BothLanguagesFillInTheSameValues) {
  const PlatformTexts& en = catalogue(false).platform;
  const PlatformTexts& ru = catalogue(true).platform;
  const struct {
    const char* row;
    // A pointer to member lets one row read the same entry from both languages.
    std::string_view PlatformTexts::*entry;
    int values;
  } cases[] = {
      {"firstKey", &PlatformTexts::firstKey, 0},
      {"secondKey", &PlatformTexts::secondKey, 0},
      {"handedToTerminal", &PlatformTexts::handedToTerminal, 0},
      {"noTerminalForClipboard", &PlatformTexts::noTerminalForClipboard, 0},
      {"clipboardLost", &PlatformTexts::clipboardLost, 1},
      {"desktopNotLoaded", &PlatformTexts::desktopNotLoaded, 1},
      {"displaysUnusable", &PlatformTexts::displaysUnusable, 1},
      {"reasonSeparator", &PlatformTexts::reasonSeparator, 0},
      {"xCannotOpen", &PlatformTexts::xCannotOpen, 1},
      {"waylandNoRuntimeDirectory", &PlatformTexts::waylandNoRuntimeDirectory, 1},
      {"waylandRefused", &PlatformTexts::waylandRefused, 1},
      {"waylandToolkitPluginMissing", &PlatformTexts::waylandToolkitPluginMissing, 1},
      {"displayClosed", &PlatformTexts::displayClosed, 0},
      {"tooFewDescriptors", &PlatformTexts::tooFewDescriptors, 1},
      {"helperNotFound", &PlatformTexts::helperNotFound, 1},
      {"helperFailed", &PlatformTexts::helperFailed, 2},
      {"helperKilled", &PlatformTexts::helperKilled, 1},
      {"helperUnwaitable", &PlatformTexts::helperUnwaitable, 1},
      {"helperNoAnswer", &PlatformTexts::helperNoAnswer, 1},
      {"helperTookPart", &PlatformTexts::helperTookPart, 1},
      {"helperSystemError", &PlatformTexts::helperSystemError, 2},
  };
  // The struct's size divided by that of one view gives its number of entries, so adding an entry
  // without a row stops the build.
  static_assert(sizeof(PlatformTexts) == std::size(cases) * sizeof(std::string_view),
                "every entry has its row");
  for (const auto& c : cases) {
    EXPECT_FALSE((en.*c.entry).empty()) << c.row;
    EXPECT_FALSE((ru.*c.entry).empty()) << c.row;
    EXPECT_EQ(placeholders(en.*c.entry), c.values) << c.row << " in English";
    EXPECT_EQ(placeholders(ru.*c.entry), c.values) << c.row << " in Russian";
  }
}
