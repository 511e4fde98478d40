/*
 * Checks the three sentences statusTexts builds from one set of inputs: the full one for the
 * terminal and the report, the one a window shows, and the one screen readers get. The first test
 * fixes the wording in both languages, the second how a single format is altered for each reader,
 * the third where a long list is cut. Expected texts are mostly written out in full; the long
 * lists are rebuilt with shownFormat and accessibleFormat, so the third test relies on the second
 * having checked those two.
 */
#include "presentation/status_texts.h"

#include <gtest/gtest.h>

#include "support/string_views.h"

// Values go into the sentence unjudged: an empty version or list leaves its gap, and negative
// counts or more sessions than the maximum are printed as given. The English row for a service
// that does not respond passes two formats and 1 of 4 sessions, and none of them may appear.
TEST(StatusTexts, ComposesBothMessagesInBothLanguages) {
  const std::vector<std::string> two{"pdf", "docx"};
  const std::vector<std::string> one{"pdf"};
  const std::vector<std::string> none;
  const struct {
    const char* row;
    bool russian;
    const char* version;
    bool health;
    // A reference, so the three vectors above have to outlive the table.
    const std::vector<std::string>& formats;
    // The smallest 64-bit value is written in its row as -9223372036854775807 - 1, because
    // 9223372036854775808 does not fit the type before the minus sign is applied.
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
        statusTexts(c.russian, c.version, c.health, viewsOf(c.formats), c.active, c.max);
    EXPECT_EQ(texts.informativeText, c.text) << c.row;
    EXPECT_EQ(texts.copyTitle, c.russian ? "Скопировать диагностику" : "Copy diagnostics") << c.row;
    EXPECT_EQ(texts.closeTitle, c.russian ? "Закрыть" : "Close") << c.row;
  }
}

// A window shows a format that could reorder the program's sentence as one
// unit the service's text cannot reach out of; any other as it stands.
// Screen readers get each without the program's marks, as the terminal
// shows it.
TEST(StatusTexts, AFormatThatCouldReorderTheSentenceIsIsolated) {
  // The number of closing marks follows from the isolates still open. U+2067 a U+2066 b opens two,
  // so two pops close them and a third closes the program's own. In U+2066 a U+2069 U+2069 b the
  // first pop closes the format's isolate; the second would close the program's, so it becomes
  // U+FFFD. A control picture is 0x2400 plus the code: line feed, 0x0A, gives U+240A.
  const struct {
    const char* row;
    std::string format;
    std::string shown;
    std::string read;  // as screen readers are given it
  } cases[] = {
      {"plain", "pdf", "pdf", "pdf"},
      {"right-to-left override", "\u202eabc", "\u2068\u202eabc\u2069", "\ufffdabc"},
      {"left-to-right override", "\u202dabc", "\u2068\u202dabc\u2069", "\ufffdabc"},
      {"right-to-left letters", "\u05e2\u05d1\u05e8\u05d9\u05ea",
       "\u2068\u05e2\u05d1\u05e8\u05d9\u05ea\u2069", "\u05e2\u05d1\u05e8\u05d9\u05ea"},
      {"Arabic letters", "pdf \u0639\u0631\u0628\u064a", "\u2068pdf \u0639\u0631\u0628\u064a\u2069",
       "pdf \u0639\u0631\u0628\u064a"},
      {"a right-to-left mark", "a\u200fb", "\u2068a\u200fb\u2069", "a\u200fb"},
      {"right-to-left letters past the first plane", "\U00010900", "\u2068\U00010900\u2069",
       "\U00010900"},
      {"its own isolate, closed", "\u2067abc\u2069", "\u2068\u2067abc\u2069\u2069",
       "\ufffdabc\ufffd"},
      {"its own isolates, left open", "\u2067a\u2066b", "\u2068\u2067a\u2066b\u2069\u2069\u2069",
       "\ufffda\ufffdb"},
      {"a pop of none of its own", "a\u2069\u202eb", "\u2068a\ufffd\u202eb\u2069",
       "a\ufffd\ufffdb"},
      {"a pop after its own", "\u2066a\u2069\u2069b", "\u2068\u2066a\u2069\ufffdb\u2069",
       "\ufffda\ufffd\ufffdb"},
      {"line feed, then an override", "a\n\u202eb", "\u2068a\u240a\u202eb\u2069", "a\u240a\ufffdb"},
      {"line feed", "a\nb", "a\u240ab", "a\u240ab"},
      {"carriage return", "a\r", "a\u240d", "a\u240d"},
      {"record separator", "a\x1e", "a\u241e", "a\u241e"},
      {"next line", "a\u0085", "a\ufffd", "a\ufffd"},
      {"paragraph separator", "a\u2029", "a\ufffd", "a\ufffd"},
      {"line separator", "a\u2028b", "a\ufffdb", "a\ufffdb"},
      {"tab", "a\tb", "a\u2409b", "a\u2409b"},
      {"vertical tab", "a\vb", "a\u240bb", "a\u240bb"},
      {"form feed", "a\fb", "a\u240cb", "a\u240cb"},
      {"other controls: to the window as they are", "a\x01\x7f\u0090b", "a\x01\x7f\u0090b",
       "a\u2401\u2421\ufffdb"},
      {"markup and zero-width joiner kept", "<b>&amp;%s%n\u200d</b>", "<b>&amp;%s%n\u200d</b>",
       "<b>&amp;%s%n\u200d</b>"},
      {"Cyrillic and digits", "\u0444\u043e\u0440\u043c\u0430\u0442 2",
       "\u0444\u043e\u0440\u043c\u0430\u0442 2", "\u0444\u043e\u0440\u043c\u0430\u0442 2"},
      {"empty", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownFormat(c.format), c.shown) << c.row;
    EXPECT_EQ(accessibleFormat(c.format), c.read) << c.row;
    // The format comes second, so it has the program's text on both sides: the separator before it
    // and the session counts after it.
    const StatusTexts texts = statusTexts(false, "2.4", true, {"pdf", c.format}, 12, 40);
    EXPECT_EQ(texts.shownText, "Version 2.4 is ready. Formats: pdf, " + c.shown +
                                   ". Sessions in use: 12 of 40. Documents stay on this computer.")
        << c.row;
    EXPECT_EQ(texts.accessibleText, "Version 2.4 is ready. Formats: pdf, " + c.read +
                                        ". Sessions in use: 12 of 40. Documents stay on this "
                                        "computer.")
        << c.row;
    EXPECT_EQ(texts.informativeText, "Version 2.4 is ready. Formats: pdf, " + c.format +
                                         ". Sessions in use: 12 of 40. Documents stay on this "
                                         "computer.")
        << c.row << ": the terminal's text as it stands";
  }
  // Plain names pass through shownFormat and accessibleFormat unchanged and the short list is not
  // cut, so all three sentences must be equal.
  for (const bool russian : {false, true}) {
    const StatusTexts ready = statusTexts(russian, "2.4", true, {"pdf", "docx"}, 1, 4);
    EXPECT_EQ(ready.shownText, ready.informativeText) << russian << ": the typical body, ready";
    EXPECT_EQ(ready.accessibleText, ready.informativeText) << russian << ": the typical body";
    // Without health the list is never appended, so the format passed here cannot make the
    // sentences differ.
    const StatusTexts down = statusTexts(russian, "2.4", false, {"pdf"}, 1, 4);
    EXPECT_EQ(down.shownText, down.informativeText) << russian << ": not responding";
    EXPECT_EQ(down.accessibleText, down.informativeText) << russian << ": not responding";
  }
}

// A list longer than a window lays out quickly is cut at a format, saying
// how many were left out, counted by what the list adds to the window's
// text; the terminal's text keeps them all.
TEST(StatusTexts, AListTooLongForAWindowIsCutAtAFormat) {
  // Each name is cut or padded to exactly the given bytes. The prefix takes 14, so 20 leaves room
  // for six digits, and the 45,000 names stay distinct.
  const auto names = [](std::size_t count, std::size_t bytes) {
    std::vector<std::string> formats;
    for (std::size_t i = 0; i < count; ++i) {
      std::string name = "application/x-" + std::to_string(i);
      name.resize(bytes, 'x');
      formats.push_back(name);
    }
    return formats;
  };
  // Joins the first count formats as the code under test should, with either function applied to
  // each.
  const auto list = [](const std::vector<std::string>& formats, std::size_t count,
                       std::string (*shown)(std::string_view)) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? ", " : "") + shown(formats[i]);
    return out;
  };
  // Takes the vector by value, so atTheBound stays as it is when the row one byte over is made
  // from it.
  const auto withLast = [](std::vector<std::string> formats, std::size_t bytes) {
    formats.back().resize(bytes, 'y');
    return formats;
  };
  // The bound itself still fits: 63 names of 62 bytes, 63 separators of 2 and a last name of 64
  // make 3906 + 126 + 64 = 4096. A last name of 65 makes 4097, so it is left out and 63 are shown.
  const std::size_t bound = kShownFormatsBytes;
  // 63 names of 62 bytes and their separators leave 64 bytes for the last.
  const std::vector<std::string> atTheBound = withLast(names(64, 62), 64);
  std::string hebrew;
  // Five letters of two bytes, six times, make 60 bytes. With isolate marks and a separator each
  // name takes 68, so 60 names need 4078 bytes and a 61st would pass 4096.
  for (int i = 0; i < 6; ++i) hebrew += "\u05e2\u05d1\u05e8\u05d9\u05ea";
  const struct {
    const char* row;
    bool russian;
    std::vector<std::string> formats;
    // How many formats stand before the cut, the same for the window and for screen readers. In
    // most rows the count of 64 decides, not the bytes: 64 names of 20 bytes take only 1406, and
    // 64 empty ones only the 126 of their separators.
    std::size_t shown;
    // Starts with a separator only if some format was listed before it; the single name over the
    // bound therefore gives "1 more" alone. The number is the total less those shown, as in 45000
    // - 64 = 44936.
    std::string rest;  // what follows the shown formats
  } cases[] = {
      {"exactly at the bound", false, atTheBound, 64, ""},
      {"one byte over", false, withLast(atTheBound, 65), 63, ", 1 more"},
      {"45,000 names in 1 MiB", false, names(45000, 20), 64, ", 44936 more"},
      {"45,000 names in 1 MiB, Russian", true, names(45000, 20), 64, ", ещё 44936"},
      {"one name over the bound", false, names(1, bound + 1), 0, "1 more"},
      {"340,000 empty names", false, std::vector<std::string>(340000), 64, ", 339936 more"},
      {"200,000 one-character names", false, std::vector<std::string>(200000, "x"), 64,
       ", 199936 more"},
      {"one name past the count", false, std::vector<std::string>(65, "x"), 64, ", 1 more"},
      {"exactly the count", false, std::vector<std::string>(64, "x"), 64, ""},
      {"the same name 100,000 times", false, std::vector<std::string>(100000, "pdf"), 64,
       ", 99936 more"},
      // Isolate marks count as what the window lays out: 6 bytes a name more,
      // so 60 of these 60-byte names fit where 64 would without them.
      {"right-to-left names", false, std::vector<std::string>(10000, hebrew), 60, ", 9940 more"},
      {"line feeds shown as symbols", false, std::vector<std::string>(10000, "\n"), 64,
       ", 9936 more"},
  };
  for (const auto& c : cases) {
    const StatusTexts texts = statusTexts(c.russian, "2.4", true, viewsOf(c.formats), 1, 4);
    const std::string before =
        c.russian ? "Версия 2.4 готова. Форматы: " : "Version 2.4 is ready. Formats: ";
    const std::string after =
        c.russian ? ". Кабинки: 1 из 4 заняты. Документы остаются на этом компьютере."
                  : ". Sessions in use: 1 of 4. Documents stay on this computer.";
    const std::string shownList = list(c.formats, c.shown, shownFormat);
    // Checks the row's own expected list against the bound, before it is compared with the result.
    EXPECT_LE(shownList.size(), bound) << c.row;
    EXPECT_EQ(texts.shownText, before + shownList + c.rest + after) << c.row;
    // The accessible list is cut where the shown one is, not by its own size. The right-to-left
    // names show this: without marks 64 of them would fit in 3966 bytes, yet only 60 are read out.
    EXPECT_EQ(texts.accessibleText,
              before + list(c.formats, c.shown, accessibleFormat) + c.rest + after)
        << c.row << ": cut at the same format";
    // Joined without either function and without a cut: the full sentence must hold each format
    // byte for byte, even with 340,000 of them.
    std::string all;
    for (std::size_t i = 0; i < c.formats.size(); ++i) all += (i ? ", " : "") + c.formats[i];
    EXPECT_EQ(texts.informativeText, before + all + after) << c.row;
  }
}
