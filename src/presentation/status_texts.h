#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct StatusTexts {
  std::string informativeText;
  std::string copyTitle;
  std::string closeTitle;
};

bool isRussianUI(std::string_view uiLocale);

StatusTexts statusTexts(bool russianUI, std::string_view applicationVersion, bool healthPresent,
                        const std::vector<std::string>& formats, std::int64_t activeSessions,
                        std::int64_t maxSessions);
