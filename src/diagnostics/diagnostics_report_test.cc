/*
 * Runs health bodies through the same steps as the program (parse, summarise, build the report)
 * and checks the outcome. Exact text is compared where layout and key order matter, parsed values
 * where only content does. reportFor is the shared path, and its null body stands for a service
 * that did not answer.
 */
#include "diagnostics/diagnostics_report.h"

#include <gtest/gtest.h>

#include "health/health_summary.h"
#include "platform/json/io.h"

namespace {

// The report as the run builds it from a health body (nullptr: service down).
JsonValue reportFor(const char* body, const std::string& version = "2.4") {
  const std::optional<JsonValue> health = body ? readJsonObject(body) : std::optional<JsonValue>();
  // Without this check a mistyped fixture would yield an empty optional and quietly test the
  // service-down report instead.
  if (body) {
    EXPECT_TRUE(health) << "fixture must parse: " << body;
  }
  const auto formats = healthFormats(health);
  return diagnosticsReport({.applicationVersion = version,
                            .health = health,
                            .formats = formats,
                            .activeSessions = healthCount(health, "activeSessions"),
                            .maxSessions = healthCount(health, "maxSessions")});
}

}  // namespace

TEST(DiagnosticsReport, ServiceDownIsExactlyTheDefaults) {
  // The whole text is compared, which fixes the two-space indent, the sorted keys, the empty array
  // on one line and the absence of a final newline.
  const std::string text = writeJson(reportFor(nullptr, "unknown"));
  EXPECT_EQ(text,
            "{\n"
            "  \"activeSessions\": 0,\n"
            "  \"application\": \"com.velmarine.local\",\n"
            "  \"applicationVersion\": \"unknown\",\n"
            "  \"formats\": [],\n"
            "  \"maxSessions\": 0,\n"
            "  \"network\": \"loopback-only\",\n"
            "  \"protocol\": null,\n"
            "  \"serviceReachable\": false,\n"
            "  \"serviceVersion\": null\n"
            "}");
}

TEST(DiagnosticsReport, MembersFollowTheHealthDocument) {
  // The cases cover absent members, ordinary ones, explicit nulls and wrong types. In the last,
  // "formats" holds a number, so the whole list becomes empty; 2.0 becomes the integer 2; the
  // string "4" becomes 0; yet the object under "network" and the string under "protocol" are
  // copied as they are.
  const struct {
    const char* body;
    const char* expected;  // the whole report, parsed
  } cases[] = {
      {"{}",
       R"({"activeSessions":0,"application":"com.velmarine.local","applicationVersion":"2.4",
           "formats":[],"maxSessions":0,"network":"loopback-only","protocol":null,
           "serviceReachable":true,"serviceVersion":null})"},
      {R"({"version":"3.1.0","protocol":3,"formats":["pdf","docx"],"activeSessions":1,
           "maxSessions":4})",
       R"({"activeSessions":1,"application":"com.velmarine.local","applicationVersion":"2.4",
           "formats":["pdf","docx"],"maxSessions":4,"network":"loopback-only","protocol":3,
           "serviceReachable":true,"serviceVersion":"3.1.0"})"},
      {R"({"network":null,"version":null,"protocol":null})",
       R"({"activeSessions":0,"application":"com.velmarine.local","applicationVersion":"2.4",
           "formats":[],"maxSessions":0,"network":null,"protocol":null,
           "serviceReachable":true,"serviceVersion":null})"},
      {R"({"network":{"bind":"127.0.0.1"},"protocol":"v3","formats":["pdf",2],
           "activeSessions":2.0,"maxSessions":"4"})",
       R"({"activeSessions":2,"application":"com.velmarine.local","applicationVersion":"2.4",
           "formats":[],"maxSessions":0,"network":{"bind":"127.0.0.1"},"protocol":"v3",
           "serviceReachable":true,"serviceVersion":null})"},
  };
  for (const auto& c : cases) {
    // Both sides are parsed before comparing, so the expected text may use any spacing and key
    // order.
    const JsonValue report = JsonValue::parse(writeJson(reportFor(c.body)));
    EXPECT_EQ(report, JsonValue::parse(c.expected)) << "health " << c.body;
    // The body never adds or removes members: an empty object and a full document both give nine.
    EXPECT_EQ(report.size(), 9u) << "health " << c.body;
  }
}

TEST(DiagnosticsReport, NestedValuesAreCopiedWholeWithKeysSorted) {
  const std::string text =
      writeJson(reportFor(R"({"version":{"build":{"z":1,"a":2},"api":[3,{"y":0,"b":1}]}})"));
  // Keys are sorted at each level (api before build, b before y), while array elements keep their
  // order. The leading spaces in the expected text also check that nested values are indented
  // relative to the report.
  EXPECT_NE(text.find("  \"serviceVersion\": {\n"
                      "    \"api\": [\n"
                      "      3,\n"
                      "      {\n"
                      "        \"b\": 1,\n"
                      "        \"y\": 0\n"
                      "      }\n"
                      "    ],\n"
                      "    \"build\": {\n"
                      "      \"a\": 2,\n"
                      "      \"z\": 1\n"
                      "    }\n"
                      "  }\n"),
            std::string::npos)
      << text;
}

TEST(DiagnosticsReport, CopiedObjectsUseThePlatformKeyOrder) {
  const std::string text = writeJson(reportFor(
      R"({"version":{"b":1,"B":2,"a":3,"x10":4,"x9":5},"protocol":{"Zeta":1,"alpha":2}})"));
  // Letter case does not decide the order between different letters: alpha precedes Zeta, although
  // plain byte order would put the capital Z first.
  EXPECT_NE(text.find("  \"protocol\": {\n"
                      "    \"alpha\": 2,\n"
                      "    \"Zeta\": 1\n"
                      "  },\n"),
            std::string::npos)
      << text;
  // Two further rules show here: B precedes b when only case differs, and digit runs compare as
  // numbers, so x9 precedes x10, where a character comparison would put x10 first.
  EXPECT_NE(text.find("  \"serviceVersion\": {\n"
                      "    \"a\": 3,\n"
                      "    \"B\": 2,\n"
                      "    \"b\": 1,\n"
                      "    \"x9\": 5,\n"
                      "    \"x10\": 4\n"
                      "  }\n"),
            std::string::npos)
      << text;
}

TEST(DiagnosticsReport, ApplicationIsTheIdentifierNotTheDisplayName) {
  EXPECT_EQ(reportFor("{}")["application"], "com.velmarine.local");
}
