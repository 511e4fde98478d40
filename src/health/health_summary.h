#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/value.h"

// "formats" when it is an array of strings only; otherwise empty. Views of
// the document's own strings, valid as long as it lives unchanged.
std::vector<std::string_view> healthFormats(const std::optional<JsonValue>& health);

// A member whose value is a number exactly representable as int64; otherwise 0.
std::int64_t healthCount(const std::optional<JsonValue>& health, std::string_view member);
