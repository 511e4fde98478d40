/*
 * Checks the composed sentences against complete expected texts: first the wording in both
 * languages, then the isolation of formats in the shown form, then the cutting of a long list. The
 * last two tests also check the plain form, which must keep the formats as they came, whatever the
 * window does with them.
 */
#include "presentation/status_texts.h"

#include <gtest/gtest.h>

TEST(StatusTexts, ComposesBothMessagesInBothLanguages) {
  const std::vector<std::string> two{"pdf", "docx"};
  const std::vector<std::string> one{"pdf"};
  const std::vector<std::string> none;
  const struct {
    const char* row;
    bool russian;
    const char* version;
    bool health;
    // A reference, so the vectors above must be declared before the table and outlive it.
    const std::vector<std::string>& formats;
    // One row passes the smallest 64-bit value. It is written as a subtraction because its digits
    // without the sign do not fit the signed type.
    std::int64_t active, max;
    const char* text;
  } cases[] = {
      {"en ready", false, "2.4", true, two, 1, 4,
       "Version 2.4 is ready. Formats: pdf, docx. Sessions in use: 1 of 4. Documents stay on this "
       "computer."},
      {"en one format", false, "2.4", true, one, 0, 4,
       "Version 2.4 is ready. Formats: pdf. Sessions in use: 0 of 4. Documents stay on this "
       "computer."},
      {"en no formats", false, "2.4", true, none, 0, 0,
       "Version 2.4 is ready. Formats: . Sessions in use: 0 of 0. Documents stay on this "
       "computer."},
      {"en counts unchanged", false, "2.4", true, none, -3, -9223372036854775807 - 1,
       "Version 2.4 is ready. Formats: . Sessions in use: -3 of -9223372036854775808. Documents "
       "stay on this computer."},
      {"en more in use than capacity", false, "", true, one, 12, 4,
       "Version  is ready. Formats: pdf. Sessions in use: 12 of 4. Documents stay on this "
       "computer."},
      {"en not responding", false, "unknown", false, two, 1, 4,
       "Version unknown is installed, but the local service is not responding. Run the installer "
       "again to repair it. Documents are not sent anywhere."},
      {"ru ready", true, "2.4", true, two, 1, 4,
       "Версия 2.4 готова. Форматы: pdf, docx. Кабинки: 1 из 4 заняты. Документы остаются на "
       "этом компьютере."},
      {"ru no formats", true, "2.4", true, none, 0, 0,
       "Версия 2.4 готова. Форматы: . Кабинки: 0 из 0 заняты. Документы остаются на этом "
       "компьютере."},
      {"ru not responding", true, "unknown", false, none, 0, 0,
       "Версия unknown установлена, но местная служба сейчас не отвечает. Запустите установщик "
       "ещё раз для восстановления. Документы никуда не отправляются."},
  };
  for (const auto& c : cases) {
    const StatusTexts texts =
        statusTexts(c.russian, c.version, c.health, c.formats, c.active, c.max);
    // The counts are expected exactly as given, even when negative or above the capacity: the
    // sentence reports them and does not correct them.
    EXPECT_EQ(texts.informativeText, c.text) << c.row;
    EXPECT_EQ(texts.copyTitle, c.russian ? "Скопировать диагностику" : "Copy diagnostics") << c.row;
    EXPECT_EQ(texts.closeTitle, c.russian ? "Закрыть" : "Close") << c.row;
  }
}

// A window shows each format as one unit the service's text cannot reach
// out of: whatever it holds, the program's sentence keeps its order.
TEST(StatusTexts, EachShownFormatIsIsolated) {
  const struct {
    const char* row;
    std::string format;
    std::string shown;
  } cases[] = {
      {"plain", "pdf", "\u2068pdf\u2069"},
      {"right-to-left override", "\u202eabc", "\u2068\u202eabc\u2069"},
      {"right-to-left letters", "\u05e2\u05d1\u05e8\u05d9\u05ea",
       "\u2068\u05e2\u05d1\u05e8\u05d9\u05ea\u2069"},
      {"its own isolate, closed", "\u2067abc\u2069", "\u2068\u2067abc\u2069\u2069"},
      {"its own isolates, left open", "\u2067a\u2066b", "\u2068\u2067a\u2066b\u2069\u2069\u2069"},
      {"a pop of none of its own", "a\u2069\u202eb", "\u2068a\ufffd\u202eb\u2069"},
      {"a pop after its own", "\u2066a\u2069\u2069b", "\u2068\u2066a\u2069\ufffdb\u2069"},
      {"line feed", "a\n\u202eb", "\u2068a\u240a\u202eb\u2069"},
      {"carriage return", "a\r", "\u2068a\u240d\u2069"},
      {"record separator", "a\x1e", "\u2068a\u241e\u2069"},
      {"next line", "a\u0085", "\u2068a\ufffd\u2069"},
      {"paragraph separator", "a\u2029", "\u2068a\ufffd\u2069"},
      {"line separator kept", "a\u2028b", "\u2068a\u2028b\u2069"},
      {"markup and zero-width joiner kept", "<b>&amp;%s%n\u200d</b>",
       "\u2068<b>&amp;%s%n\u200d</b>\u2069"},
      {"empty", "", "\u2068\u2069"},
  };
  for (const auto& c : cases) {
    // Checks the function alone first, so that a failure in the whole sentence below can be told
    // apart from one in the isolation.
    EXPECT_EQ(bidiIsolated(c.format), c.shown) << c.row;
    // With "pdf" in front, the row also shows that the separator stands between the two isolates
    // and not inside either.
    const StatusTexts texts = statusTexts(false, "2.4", true, {"pdf", c.format}, 12, 40);
    EXPECT_EQ(texts.shownText, "Version 2.4 is ready. Formats: \u2068pdf\u2069, " + c.shown +
                                   ". Sessions in use: 12 of 40. Documents stay on this computer.")
        << c.row;
    EXPECT_EQ(texts.informativeText, "Version 2.4 is ready. Formats: pdf, " + c.format +
                                         ". Sessions in use: 12 of 40. Documents stay on this "
                                         "computer.")
        << c.row << ": the terminal's text as it stands";
  }
  // Without a healthy service no formats are added, so the shown and the plain form must be
  // identical.
  EXPECT_EQ(statusTexts(false, "2.4", false, {"pdf"}, 1, 4).shownText,
            statusTexts(false, "2.4", false, {"pdf"}, 1, 4).informativeText)
      << "not responding: nothing of the service's";
}

// A list longer than a window lays out quickly is cut at a format, saying
// how many were left out; the terminal's text keeps them all.
TEST(StatusTexts, AListTooLongForAWindowIsCutAtAFormat) {
  // Makes distinct names of an exact length by padding a numbered prefix with x. The length must
  // leave room for the number: "application/x-44999" has 19 characters and fits the 20 used below,
  // while a shorter length would cut digits off and make names equal.
  const auto names = [](std::size_t count, std::size_t bytes) {
    std::vector<std::string> formats;
    for (std::size_t i = 0; i < count; ++i) {
      std::string name = "application/x-" + std::to_string(i);
      name.resize(bytes, 'x');
      formats.push_back(name);
    }
    return formats;
  };
  // Builds the expected list with bidiIsolated itself, whose results the test before this one pins
  // down.
  const auto shownList = [](const std::vector<std::string>& formats, std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += (i ? ", " : "") + bidiIsolated(formats[i]);
    return list;
  };
  // The bound is 4096 bytes. Names of 64 bytes fill it exactly with 64 of them. Of the 20-byte
  // names 204 fit, at 4080 bytes, since one more would make 4100, so 44796 of the 45,000 are
  // reported as left out.
  const std::size_t bound = kShownFormatsBytes;
  const struct {
    const char* row;
    bool russian;
    std::vector<std::string> formats;
    // How many formats from the front of the list are expected in the window.
    std::size_t shown;
    std::string rest;  // what follows the shown formats
  } cases[] = {
      {"exactly at the bound", false, names(bound / 64, 64), bound / 64, ""},
      {"one byte over", false,
       [&] {
         // The added byte makes the total 4097, so the last name is dropped whole and 63 remain,
         // followed by ", 1 more".
         auto formats = names(bound / 64, 64);
         formats.back() += 'y';
         return formats;
       }(),
       bound / 64 - 1, ", 1 more"},
      {"45,000 names in 1 MiB", false, names(45000, 20), bound / 20,
       ", " + std::to_string(45000 - bound / 20) + " more"},
      {"45,000 names in 1 MiB, Russian", true, names(45000, 20), bound / 20,
       ", ещё " + std::to_string(45000 - bound / 20)},
      {"one name over the bound", false, names(1, bound + 1), 0, "1 more"},
  };
  for (const auto& c : cases) {
    const StatusTexts texts = statusTexts(c.russian, "2.4", true, c.formats, 1, 4);
    const std::string before =
        c.russian ? "Версия 2.4 готова. Форматы: " : "Version 2.4 is ready. Formats: ";
    const std::string after =
        c.russian ? ". Кабинки: 1 из 4 заняты. Документы остаются на этом компьютере."
                  : ". Sessions in use: 1 of 4. Documents stay on this computer.";
    // The sentence goes on normally after the cut: the counts and the closing words must follow
    // the number left out.
    EXPECT_EQ(texts.shownText, before + shownList(c.formats, c.shown) + c.rest + after) << c.row;
    std::string all;
    // An empty result marks the first name, which works because no name here is empty.
    for (const std::string& format : c.formats) all += (all.empty() ? "" : ", ") + format;
    // The plain form must hold every name, even for the list of 45,000.
    EXPECT_EQ(texts.informativeText, before + all + after) << c.row;
  }
}
