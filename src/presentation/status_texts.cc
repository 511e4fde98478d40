#include "presentation/status_texts.h"

#include "presentation/catalogue.h"

namespace {

constexpr std::string_view kFormatSeparator = ", ";

}  // namespace

bool isRussianUI(std::string_view uiLocale) { return uiLocale == "ru"; }

StatusTexts statusTexts(bool russianUI, std::string_view applicationVersion, bool healthPresent,
                        const std::vector<std::string>& formats, std::int64_t activeSessions,
                        std::int64_t maxSessions) {
  const Catalogue& texts = catalogue(russianUI);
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
