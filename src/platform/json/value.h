#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json/document_memory.h"

// The order in which the platform's sorted-keys JSON writer lists members,
// at every depth: a numeric, case-insensitive comparison with forced
// ordering. Runs of ASCII digits compare by their value ("x9" before "x10");
// other characters compare case-folded (simple Unicode lowercase), in UTF-16
// code-unit order; keys that are still equal ("x01" and "x1", "B" and "b")
// are ordered by their exact UTF-16 code units. Distinct keys never compare
// equal, so this is a strict total order.
bool platformKeyLess(std::string_view a, std::string_view b);

struct PlatformKeyOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return platformKeyLess(a, b); }
};

template <class Key, class Value, class /*Compare*/, class Allocator>
using PlatformOrderedMap = std::map<Key, Value, PlatformKeyOrder, Allocator>;

// The program's JSON value. Objects keep their members in the writer's key
// order, so the report is written in that order without a sorting pass; every
// node lives in the documents' own memory.
using JsonValue = nlohmann::basic_json<PlatformOrderedMap, std::vector, std::string, bool,
                                       std::int64_t, std::uint64_t, double, DocumentAllocator>;
