#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/value.h"
#include "platform/platform.h"

// The values of one run, in the order they are set.
struct RunState {
  std::string serviceURL;
  bool russianUI = false;
  std::string applicationVersion;
  std::optional<JsonValue> health;
  // Views of health's own strings, which a move keeps in place: a RunState
  // is moved, never copied.
  std::vector<std::string_view> formats;
  std::int64_t activeSessions = 0;
  std::int64_t maxSessions = 0;
  JsonValue diagnostics;
  std::string diagnosticsBytes;
  std::string diagnosticsText;
  DialogContents alert;
  DialogChoice choice = DialogChoice::secondButton;
};

// The whole run, from forming the URL to the dialog's last effect.
RunState runStatusCheck(const Platform& platform);
