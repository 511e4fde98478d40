#include "platform/json/io.h"

namespace {

// A validating pass that aborts as soon as nesting passes the bound, so a
// hostile document costs one linear scan and never builds a deep tree.
struct DepthLimit : nlohmann::json_sax<JsonValue> {
  std::size_t depth = 0;

  bool open() { return ++depth <= kMaxJsonDepth; }
  bool close() {
    --depth;
    return true;
  }

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }
};

}  // namespace

std::optional<JsonValue> readJsonObject(std::string_view bytes) {
  // The parser takes a NUL byte for the end of input and would accept
  // whatever follows it; no valid JSON text holds one.
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  DepthLimit limit;
  if (!JsonValue::sax_parse(bytes.begin(), bytes.end(), &limit,
                            nlohmann::json::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/false)) {
    return std::nullopt;
  }
  JsonValue value =
      JsonValue::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false,
                       /*ignore_comments=*/false);
  if (!value.is_object()) return std::nullopt;
  return value;
}

std::string writeJson(const JsonValue& value) {
  return value.dump(2, ' ', /*ensure_ascii=*/false, JsonValue::error_handler_t::replace);
}
