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
    const std::vector<std::string>& formats;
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
    EXPECT_EQ(texts.informativeText, c.text) << c.row;
    EXPECT_EQ(texts.copyTitle, c.russian ? "Скопировать диагностику" : "Copy diagnostics") << c.row;
    EXPECT_EQ(texts.closeTitle, c.russian ? "Закрыть" : "Close") << c.row;
  }
}
