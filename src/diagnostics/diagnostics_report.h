/*
 * Declares the builder of the JSON diagnostics report and its input.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/value.h"

struct DiagnosticsReportInput {
  // References, not copies: the caller's objects must outlive the call.
  const std::string& applicationVersion;
  const std::optional<JsonValue>& health;
  const std::vector<std::string_view>& formats;
  std::int64_t activeSessions;
  std::int64_t maxSessions;
};

// The nine-member report describing this run.
JsonValue diagnosticsReport(const DiagnosticsReportInput& input);
