/*
 * Checks how the health readers treat good, odd and absent members. Tables pair JSON text with the
 * expected result, and each text goes through the real parser first, so the number type under test
 * is the one the parser picks. Absent documents are passed as nullopt.
 */
#include "health/health_summary.h"

#include <gtest/gtest.h>

#include "platform/json/io.h"

namespace {

// A fixture that fails to parse would look like an absent document, and cases expecting an empty
// list or 0 would pass for the wrong reason; the expectation exposes that.
std::optional<JsonValue> doc(std::string_view text) {
  auto parsed = readJsonObject(text);
  EXPECT_TRUE(parsed) << "fixture must parse: " << text;
  return parsed;
}

}  // namespace

TEST(HealthSummary, Formats) {
  const struct {
    const char* body;
    std::vector<std::string_view> formats;
  } cases[] = {
      {R"({"formats":["pdf","docx"]})", {"pdf", "docx"}},
      {R"({"formats":[]})", {}},
      {R"({"formats":["pdf",1]})", {}},
      {R"({"formats":["pdf",null]})", {}},
      {R"({"formats":["pdf",["docx"]]})", {}},
      {R"({"formats":"pdf"})", {}},
      {R"({"formats":{"0":"pdf"}})", {}},
      {R"({"formats":null})", {}},
      {R"({})", {}},
      {R"({"formats":["b","a","b"]})", {"b", "a", "b"}},
  };
  for (const auto& c : cases) {
    // Kept in a named variable because the returned views point into it during the comparison.
    const auto health = doc(c.body);
    EXPECT_EQ(healthFormats(health), c.formats) << c.body;
  }
  EXPECT_TRUE(healthFormats(std::nullopt).empty());
}

TEST(HealthSummary, CountsConvertOnlyExactIntegers) {
  const struct {
    // Raw JSON text, spliced in unquoted: 2 reads as an integer, 2.0 as a double, and "\"2\"" as a
    // string.
    const char* value;
    std::int64_t count;
  } cases[] = {
      {"2", 2},
      {"2.0", 2},
      {"-0.0", 0},
      {"2e0", 2},
      {"2.5", 0},
      {"\"2\"", 0},
      {"true", 0},
      {"false", 0},
      {"null", 0},
      {"[2]", 0},
      {"{}", 0},
      {"1e30", 0},
      {"-1e30", 0},
      {"-3", -3},
      {"9223372036854775807", 9223372036854775807},
      {"9223372036854775808", 0},
      {"18446744073709551615", 0},
      {"18446744073709551616", 0},
      {"-9223372036854775808", INT64_MIN},
      // Past the int64 range as a decimal, but it reads as the double -2^63.
      {"-9223372036854775809", INT64_MIN},
      {"-9223372036854777856", 0},   // the next double down
      {"9223372036854775807.0", 0},  // rounds to 2^63 as a double, out of range
      {"-9223372036854775808.0", INT64_MIN},
      {"4611686018427387904.0", 4611686018427387904},
  };
  for (const auto& c : cases) {
    // The same value goes into both members, so either name must convert alike.
    const std::string body =
        std::string(R"({"activeSessions":)") + c.value + R"(,"maxSessions":)" + c.value + "}";
    const auto health = doc(body);
    EXPECT_EQ(healthCount(health, "activeSessions"), c.count) << "activeSessions " << c.value;
    EXPECT_EQ(healthCount(health, "maxSessions"), c.count) << "maxSessions " << c.value;
  }
}

TEST(HealthSummary, MissingHealthOrMemberIsZero) {
  EXPECT_EQ(healthCount(std::nullopt, "activeSessions"), 0);
  EXPECT_EQ(healthCount(doc("{}"), "activeSessions"), 0);
  // No comparison between the two counts: both are used unchanged.
  const auto health = doc(R"({"activeSessions":9,"maxSessions":4})");
  EXPECT_EQ(healthCount(health, "activeSessions"), 9);
  EXPECT_EQ(healthCount(health, "maxSessions"), 4);
}
