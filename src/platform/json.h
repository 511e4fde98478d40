#pragma once

#include <nlohmann/json.hpp>

// The program's JSON value. std::map-backed objects keep keys sorted, which is
// the order the report is written in.
using JsonValue = nlohmann::json;
