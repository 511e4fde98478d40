#pragma once

#include <string_view>

#include "platform/platform.h"

// Every text of the run in one language: the dialog's, then the lines the
// platform writes itself. Leading and trailing spaces belong to the entries.
struct Catalogue {
  std::string_view versionPrefix;
  std::string_view readyAfterVersion;
  std::string_view formatsLeftOut;  // {} how many formats a window leaves out
  std::string_view readyBeforeSessions;
  std::string_view readyBetweenCounts;
  std::string_view readyClosing;
  std::string_view notRespondingAfterVersion;
  std::string_view firstButton;
  std::string_view secondButton;
  PlatformTexts platform;
};

const Catalogue& catalogue(bool russianUI);
