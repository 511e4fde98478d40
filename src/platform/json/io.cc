#include "platform/json/io.h"

namespace {

// The library's own document builder, fed by a pass that stops as soon as
// nesting passes the bound: one scan of the text, and a hostile document
// never builds a deep tree. The builder sits in the library's detail
// namespace (nlohmann/json 3.11, as every 3.x release has it); a release
// without it fails to build here.
struct BoundedDocument {
  using Builder = nlohmann::detail::json_sax_dom_parser<JsonValue>;
  using number_integer_t = JsonValue::number_integer_t;
  using number_unsigned_t = JsonValue::number_unsigned_t;
  using number_float_t = JsonValue::number_float_t;
  using string_t = JsonValue::string_t;
  using binary_t = JsonValue::binary_t;

  explicit BoundedDocument(JsonValue& result) : builder(result, /*allow_exceptions=*/false) {}

  bool null() { return builder.null(); }
  bool boolean(bool value) { return builder.boolean(value); }
  bool number_integer(number_integer_t value) { return builder.number_integer(value); }
  bool number_unsigned(number_unsigned_t value) { return builder.number_unsigned(value); }
  bool number_float(number_float_t value, const string_t& text) {
    return builder.number_float(value, text);
  }
  bool string(string_t& value) { return builder.string(value); }
  bool binary(binary_t& value) { return builder.binary(value); }
  bool start_object(std::size_t size) {
    return ++depth <= kMaxJsonDepth && builder.start_object(size);
  }
  bool key(string_t& name) { return builder.key(name); }
  bool end_object() {
    --depth;
    return builder.end_object();
  }
  bool start_array(std::size_t size) {
    return ++depth <= kMaxJsonDepth && builder.start_array(size);
  }
  bool end_array() {
    --depth;
    return builder.end_array();
  }
  bool parse_error(std::size_t, const std::string&, const JsonValue::exception&) { return false; }

  Builder builder;
  std::size_t depth = 0;
};

}  // namespace

std::optional<JsonValue> readJsonObject(std::string_view bytes) {
  // The parser takes a NUL byte for the end of input and would accept
  // whatever follows it; no valid JSON text holds one.
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  JsonValue value;
  BoundedDocument document(value);
  if (!JsonValue::sax_parse(bytes.begin(), bytes.end(), &document,
                            nlohmann::json::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/false) ||
      !value.is_object()) {
    return std::nullopt;
  }
  return value;
}

std::string writeJson(const JsonValue& value) {
  return value.dump(2, ' ', /*ensure_ascii=*/false, JsonValue::error_handler_t::replace);
}
