#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/json/value.h"
#include "platform/platform.h"

inline constexpr std::chrono::milliseconds kRequestTimeout{2000};
inline constexpr std::chrono::milliseconds kHealthWaitBudget{3000};

std::string healthURL(std::int64_t httpPort);

// Present exactly when the service answered 200 with a JSON object within the
// budget. Blocks the caller for at most kHealthWaitBudget.
std::optional<JsonValue> serviceHealth(const std::string& serviceURL,
                                       const StartRequest& startRequest);
