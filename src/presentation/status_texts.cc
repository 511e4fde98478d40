#include "presentation/status_texts.h"

namespace {

struct Catalogue {
  std::string_view versionPrefix;
  std::string_view readyAfterVersion;
  std::string_view readyBeforeSessions;
  std::string_view readyBetweenCounts;
  std::string_view readyClosing;
  std::string_view notRespondingAfterVersion;
  std::string_view firstButton;
  std::string_view secondButton;
};

constexpr Catalogue english{
    .versionPrefix = "Version ",
    .readyAfterVersion = " is ready. Formats: ",
    .readyBeforeSessions = ". Sessions in use: ",
    .readyBetweenCounts = " of ",
    .readyClosing = ". Documents stay on this computer.",
    .notRespondingAfterVersion =
        " is installed, but the local service is not responding. Run the installer again to "
        "repair it. Documents are not sent anywhere.",
    .firstButton = "Copy diagnostics",
    .secondButton = "Close",
};

constexpr Catalogue russian{
    .versionPrefix = "Версия ",
    .readyAfterVersion = " готова. Форматы: ",
    .readyBeforeSessions = ". Кабинки: ",
    .readyBetweenCounts = " из ",
    .readyClosing = " заняты. Документы остаются на этом компьютере.",
    .notRespondingAfterVersion =
        " установлена, но местная служба сейчас не отвечает. Запустите установщик ещё раз для "
        "восстановления. Документы никуда не отправляются.",
    .firstButton = "Скопировать диагностику",
    .secondButton = "Закрыть",
};

constexpr std::string_view kFormatSeparator = ", ";

}  // namespace

bool isRussianUI(std::string_view uiLocale) { return uiLocale == "ru"; }

StatusTexts statusTexts(bool russianUI, std::string_view applicationVersion, bool healthPresent,
                        const std::vector<std::string>& formats, std::int64_t activeSessions,
                        std::int64_t maxSessions) {
  const Catalogue& texts = russianUI ? russian : english;
  std::string body;
  body += texts.versionPrefix;
  body += applicationVersion;
  if (healthPresent) {
    body += texts.readyAfterVersion;
    for (std::size_t i = 0; i < formats.size(); ++i) {
      if (i > 0) body += kFormatSeparator;
      body += formats[i];
    }
    body += texts.readyBeforeSessions;
    body += std::to_string(activeSessions);
    body += texts.readyBetweenCounts;
    body += std::to_string(maxSessions);
    body += texts.readyClosing;
  } else {
    body += texts.notRespondingAfterVersion;
  }
  return StatusTexts{std::move(body), std::string(texts.firstButton),
                     std::string(texts.secondButton)};
}
