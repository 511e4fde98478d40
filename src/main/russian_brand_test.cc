// The program built with the brand's uiLocale "ru", run as a user runs it:
// every line it shows or writes is Russian. Runs in the Russian build only.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "brand/product_brand.h"
#include "presentation/catalogue.h"
#include "presentation/status_texts.h"
#include "support/brand_service.h"
#include "support/child_process.h"

namespace {

using std::chrono::seconds;

// Every English entry that differs from its Russian one, as far as it runs
// without a placeholder: none of them may show up.
void expectNoEnglish(const std::string& text, const char* row) {
  // Both catalogues are read directly, so a reworded entry is checked without a change here.
  const Catalogue& en = catalogue(false);
  const Catalogue& ru = catalogue(true);
  const PlatformTexts& e = en.platform;
  const PlatformTexts& r = ru.platform;
  const std::pair<std::string_view, std::string_view> entries[] = {
      {en.readyAfterVersion, ru.readyAfterVersion},
      {en.readyClosing, ru.readyClosing},
      {en.notRespondingAfterVersion, ru.notRespondingAfterVersion},
      {en.firstButton, ru.firstButton},
      {en.secondButton, ru.secondButton},
      {e.handedToTerminal, r.handedToTerminal},
      {e.noTerminalForClipboard, r.noTerminalForClipboard},
      {e.displaysUnusable, r.displaysUnusable},
      {e.xCannotOpen, r.xCannotOpen},
  };
  for (const auto& [english, russian] : entries) {
    // An entry worded the same in both languages cannot show which one was used.
    if (english == russian) continue;
    // Without a placeholder find gives npos, and substr then takes the whole entry. With one, only
    // the words before it are compared, since the program fills in the rest.
    const std::string_view fixed = english.substr(0, english.find("{}"));
    // An entry that starts with its placeholder leaves an empty string, which is found in every
    // text; a very short piece could likewise turn up by chance.
    if (fixed.size() < 4) continue;
    EXPECT_EQ(text.find(fixed), std::string::npos) << row << ": \"" << fixed << "\" in " << text;
  }
}

class RussianBrand : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test's body from running, so other builds report these tests
    // as skipped instead of failed.
    if (!isRussianUI(ProductBrand::uiLocale)) GTEST_SKIP() << "the Russian build runs these";
  }
};

}  // namespace

TEST_F(RussianBrand, TerminalDialogHintsAndCopyNotice) {
  auto service = serviceOnBrandPort(respondWith(200, kProgramHealth));
  ASSERT_TRUE(service);
  PtyChild program(STATUS_CHECK_EXECUTABLE, baseEnvironment());
  ASSERT_TRUE(program.waitFor("[Esc/2]", seconds(10))) << program.screen();
  program.send("\r");
  ASSERT_EQ(program.finish(seconds(10)), 0);
  const std::string text = flattenScreen(program.screen());
  for (const char* expected : {
           "Версия " STATUS_CHECK_VERSION " готова. Форматы: pdf, docx. Кабинки: 1 из 4 заняты. "
           "Документы остаются на этом компьютере.",
           "[Enter/1] Скопировать диагностику",
           "[Esc/2] Закрыть",
           "Отчёт диагностики передан в буфер обмена терминала (для этого терминал должен "
           "разрешать программам записывать в него).",
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin: " << text;
  }
  // The language changes the notice but not the copying: the report is still handed over exactly
  // once.
  EXPECT_EQ(osc52Payloads(program.screen()).size(), 1u);
  expectNoEnglish(text, "copied in a terminal");
}

TEST_F(RussianBrand, StandardErrorLines) {
  // In the first row the program names the display it could not open and shows its dialog on the
  // standard streams, where the 2 closes it. In the second, setsid takes away the controlling
  // terminal, so the 1 chooses Copy with nowhere to send the report. exec puts the program or
  // setsid in bash's place, and 2>&1 brings the error lines into the captured output.
  const struct {
    const char* row;
    std::vector<std::string> environment;
    const char* script;  // bash, with the program as $1
    const char* line;
  } cases[] = {
      {"an X display that cannot be opened",
       {"DISPLAY=:97"},
       R"(exec "$1" < <(echo 2) 2>&1)",
       "Velmarine Local: не удаётся открыть X-дисплей «:97»; диалог показан здесь\n"},
      {"Copy with no terminal",
       {},
       R"(exec setsid -w "$1" < <(echo 1) 2>&1)",
       "Velmarine Local: отчёт диагностики не удалось оставить в буфере обмена (нет терминала, "
       "которому его можно передать)\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{"env", "-i"};
    for (const std::string& entry : baseEnvironment()) argv.push_back(entry);
    // Added after the base entries, so that a row's value wins if both name the same variable.
    for (const std::string& entry : c.environment) argv.push_back(entry);
    for (const char* word : {"bash", "-c", c.script, "_", STATUS_CHECK_EXECUTABLE}) {
      argv.push_back(word);
    }
    const CommandResult run = runCommand(argv, "", seconds(15));
    EXPECT_EQ(run.status, 0) << c.row;
    // Searched in the raw output, line break included, so the message must end its line just as
    // written.
    EXPECT_NE(run.output.find(c.line), std::string::npos) << c.row << ":\n" << run.output;
    expectNoEnglish(flattenScreen(run.output), c.row);
  }
}
