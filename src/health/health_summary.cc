/*
 * Reads the format list and the counts out of an optional health document. A missing document or
 * member, or an unsuitable value, gives an empty list or 0 instead of an error. Both public
 * readers find their member through one lookup helper.
 */
#include "health/health_summary.h"

#include <cmath>
#include <limits>

namespace {

const JsonValue* member(const std::optional<JsonValue>& health, std::string_view name) {
  if (!health || !health->is_object()) return nullptr;
  auto found = health->find(name);
  return found == health->end() ? nullptr : &*found;
}

std::optional<std::int64_t> exactInt64(const JsonValue& value) {
  using Limits = std::numeric_limits<std::int64_t>;
  switch (value.type()) {
    case JsonValue::value_t::number_integer:
      return value.get<std::int64_t>();
    case JsonValue::value_t::number_unsigned: {
      const auto u = value.get<std::uint64_t>();
      // 9223372036854775807 passes; anything larger has no int64 value.
      if (u > static_cast<std::uint64_t>(Limits::max())) return std::nullopt;
      return static_cast<std::int64_t>(u);
    }
    case JsonValue::value_t::number_float: {
      const double d = value.get<double>();
      // -2^63 is exact as a double, 2^63 is the first value past the range.
      constexpr double lowest = -9223372036854775808.0;
      constexpr double pastMax = 9223372036854775808.0;
      // 2.0 gives 2, while 2.5 fails the trunc test. The range tests must precede the cast, which
      // is undefined outside int64.
      if (!std::isfinite(d) || std::trunc(d) != d || d < lowest || d >= pastMax) {
        return std::nullopt;
      }
      return static_cast<std::int64_t>(d);
    }
    default:  // booleans, strings and the rest are not numbers
      return std::nullopt;
  }
}

}  // namespace

std::vector<std::string_view> healthFormats(const std::optional<JsonValue>& health) {
  const JsonValue* formats = member(health, "formats");
  if (!formats || !formats->is_array()) return {};
  std::vector<std::string_view> result;
  result.reserve(formats->size());
  for (const JsonValue& element : *formats) {
    // One non-string discards the whole list: ["pdf",1] gives nothing, not pdf.
    if (!element.is_string()) return {};
    // Taken by reference, since a view of a copied string would dangle.
    result.push_back(element.get_ref<const std::string&>());
  }
  return result;
}

std::int64_t healthCount(const std::optional<JsonValue>& health, std::string_view name) {
  const JsonValue* value = member(health, name);
  return value ? exactInt64(*value).value_or(0) : 0;
}
