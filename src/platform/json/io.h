#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/value.h"

// Deeper documents are refused so that nothing downstream (copy, writer,
// destructor) can recurse far enough to exhaust the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Strict RFC 8259: valid UTF-8, no comments, nothing after the value.
// Returns the value only when the top level is an object.
std::optional<JsonValue> readJsonObject(std::string_view bytes);

// Pretty-printed, keys sorted. Never throws: strings that are not valid UTF-8
// get U+FFFD, and non-finite numbers (which JSON cannot express) become null.
std::string writeJson(const JsonValue& value);
