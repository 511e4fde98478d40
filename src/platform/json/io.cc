#include "platform/json/io.h"

#include <algorithm>
#include <string_view>
#include <utility>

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

namespace {

// Printable ASCII with nothing to escape: written as it stands.
bool needsNoEscaping(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
}

// The library's pretty printer, walked here so that keys and plain strings
// are copied to the output whole: its escaping goes byte by byte, several
// times slower on a long list of names. Every other value, and every string
// with something to escape or repair, is written by the library itself (its
// detail namespace, as for the reader).
struct Writer {
  static constexpr unsigned kIndent = 2;

  std::string out;
  nlohmann::detail::serializer<JsonValue> library{nlohmann::detail::output_adapter<char>(out), ' ',
                                                  JsonValue::error_handler_t::replace};

  void write(const JsonValue& value, unsigned indent) {
    if (value.is_string() && needsNoEscaping(value.get_ref<const std::string&>())) {
      quote(value.get_ref<const std::string&>());
      return;
    }
    if (!value.is_structured() || value.empty()) {
      library.dump(value, /*pretty_print=*/true, /*ensure_ascii=*/false, kIndent, indent);
      return;
    }
    if (value.is_array() && writePlainStrings(value.get_ref<const JsonValue::array_t&>(), indent)) {
      return;
    }
    const bool object = value.is_object();
    out += object ? "{\n" : "[\n";
    for (auto member = value.begin(); member != value.end(); ++member) {
      if (member != value.begin()) out += ",\n";
      out.append(indent + kIndent, ' ');
      if (object) {
        writeKey(member.key());
        out += ": ";
      }
      write(*member, indent + kIndent);
    }
    out += '\n';
    out.append(indent, ' ');
    out += object ? '}' : ']';
  }

  // A list of plain strings (the formats, however many) in one tight pass:
  // each element is a separator, the indent and the quoted text. False, with
  // nothing written, when an element is anything else.
  bool writePlainStrings(const JsonValue::array_t& elements, unsigned indent) {
    const std::size_t start = out.size();
    const std::string lead = ",\n" + std::string(indent + kIndent, ' ') + '"';
    std::string_view separator = std::string_view(lead).substr(1);
    out += '[';
    for (const JsonValue& element : elements) {
      if (!element.is_string() || !needsNoEscaping(element.get_ref<const std::string&>())) {
        out.resize(start);
        return false;
      }
      out += separator;
      out += element.get_ref<const std::string&>();
      out += '"';
      separator = lead;
    }
    out += '\n';
    out.append(indent, ' ');
    out += ']';
    return true;
  }

  void writeKey(const std::string& key) {
    if (needsNoEscaping(key)) {
      quote(key);
    } else {
      library.dump(JsonValue(key), true, false, kIndent, 0);
    }
  }

  void quote(std::string_view text) {
    out += '"';
    out += text;
    out += '"';
  }
};

}  // namespace

std::string writeJson(const JsonValue& value) {
  Writer writer;
  writer.write(value, 0);
  return std::move(writer.out);
}
