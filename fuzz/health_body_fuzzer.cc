// Arbitrary bytes as the health response body, through everything the
// program does with them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "diagnostics/diagnostics_report.h"
#include "health/health_summary.h"
#include "platform/json/io.h"
#include "platform/terminal/text.h"
#include "presentation/status_texts.h"

namespace {

// Aborts rather than returns, since a crash is how the fuzzer learns of a broken property.
void require(bool condition) {
  if (!condition) std::abort();
}

// Nesting depth of a text already known to be valid JSON, counted without
// the reader's help.
std::size_t depthOf(std::string_view text) {
  // For {"a":["]"]} this gives 2: the bracket inside the string is skipped, so only structural
  // brackets count.
  std::size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      // Valid JSON is balanced, so this unsigned count cannot drop below zero; unchecked text
      // could wrap it.
      --depth;
    }
  }
  return deepest;
}

// Predicts, independently of readJsonObject, whether it should accept a body. The order of the
// checks matters: depthOf relies on accept() having passed.
bool oneObjectWithinLimits(std::string_view body) {
  // The library's lexer takes a NUL byte as the end of input, so accept() alone would pass {}
  // followed by NUL and garbage.
  if (body.find('\0') != std::string_view::npos) return false;
  if (!JsonValue::accept(body)) return false;
  // accept() skips a leading byte-order mark like the reader does.
  std::string_view rest = body;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t' || rest[0] == '\n' || rest[0] == '\r'))
    rest.remove_prefix(1);
  // accept() also passes arrays and scalars such as [1] or 7, hence the test for an opening brace.
  // A depth equal to the limit still counts as within it.
  return !rest.empty() && rest[0] == '{' && depthOf(rest) <= kMaxJsonDepth;
}

bool hasRawControl(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // U+0080 to U+009F take two bytes in UTF-8, C2 80 to C2 9F. C2 A0, the no-break space, passes.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

// Bidirectional controls and line and paragraph separators: what a screen
// reader is given holds none, whoever sent them.
bool hasInvisibleMark(std::string_view text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto middle = static_cast<unsigned char>(text[i + 1]);
    const auto last = static_cast<unsigned char>(text[i + 2]);
    if (lead != 0xE2) continue;
    // E2 80 A8 to E2 80 AE encode U+2028 to U+202E; the next test covers U+2066 to U+2069.
    if (middle == 0x80 && last >= 0xA8 && last <= 0xAE) return true;
    if (middle == 0x81 && last >= 0xA6 && last <= 0xA9) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::optional<JsonValue> health = readJsonObject(body);
  // Equality checks both directions: accepting too much fails as surely as rejecting a good
  // object.
  require(health.has_value() == oneObjectWithinLimits(body));

  // These views point into health, so it must stay unchanged until the last use of formats below.
  const auto formats = healthFormats(health);
  const auto active = healthCount(health, "activeSessions");
  const auto max = healthCount(health, "maxSessions");
  const std::string version = "1.0.0";
  const JsonValue report = diagnosticsReport({.applicationVersion = version,
                                              .health = health,
                                              .formats = formats,
                                              .activeSessions = active,
                                              .maxSessions = max});
  const std::string text = writeJson(report);
  // Byte for byte what the library's own pretty printer writes.
  require(text == report.dump(2, ' ', false, JsonValue::error_handler_t::replace));

  const auto back = readJsonObject(text);
  // Nine members, and the checks below name nine, so an extra one cannot slip in.
  require(back.has_value() && back->size() == 9);
  const JsonValue& r = *back;
  require(r["application"] == "com.velmarine.local");
  require(r["applicationVersion"] == version);
  require(r["serviceReachable"].is_boolean() && r["serviceReachable"] == health.has_value());
  require(r["formats"].is_array());
  for (const auto& f : r["formats"]) require(f.is_string());
  require(r["formats"].size() == formats.size());
  require(r["activeSessions"].is_number_integer() &&
          r["activeSessions"].get<std::int64_t>() == active);
  require(r["maxSessions"].is_number_integer() && r["maxSessions"].get<std::int64_t>() == max);
  require(r.contains("serviceVersion") && r.contains("protocol") && r.contains("network"));
  if (!health) {
    require(r["serviceVersion"].is_null() && r["protocol"].is_null() &&
            r["network"] == "loopback-only");
  }

  for (const bool russian : {false, true}) {
    const StatusTexts texts =
        statusTexts(russian, version, health.has_value(), formats, active, max);
    for (const std::string* shown : {&texts.informativeText, &texts.copyTitle, &texts.closeTitle}) {
      require(!hasRawControl(terminalSafe(*shown)));
    }
    for (const std::string& line : wrapText(terminalSafe(texts.informativeText), 40)) {
      require(!hasRawControl(line));
    }
    // Checked without terminalSafe, so this text must already be free of controls when statusTexts
    // returns it.
    require(!hasRawControl(texts.accessibleText) && !hasInvisibleMark(texts.accessibleText));
    // A window lays out a bounded list, whatever the names.
    require(texts.shownText.size() <= kShownFormatsBytes + 1024);
  }
  return 0;
}
