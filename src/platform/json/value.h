#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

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

template <class Key, class Value, class /*Compare*/, class /*Allocator*/>
using PlatformOrderedMap =
    std::map<Key, Value, PlatformKeyOrder, std::allocator<std::pair<const Key, Value>>>;

// The program's JSON value. Objects keep their members in the writer's key
// order, so the report is written in that order without a sorting pass.
using JsonValue = nlohmann::basic_json<PlatformOrderedMap>;
