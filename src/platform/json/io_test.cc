/*
 * Runs the JSON reader and writer over tables of small documents and over a few built to reach
 * their limits. Reader tests look at whether a value comes back and which number type it holds.
 * Writer tests compare the text with a literal or with the library's own dump, or feed it back
 * through the reader. The key-order test calls platformKeyLess on pairs first, then looks for the
 * same order in written text.
 */
#include "platform/json/io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

TEST(JsonReader, AcceptsOnlyAStrictObject) {
  // Bodies holding a NUL are given an explicit length: a std::string made from the bare literal
  // would end at the NUL, and what follows would never reach the reader.
  const struct {
    std::string body;
    bool object;
  } cases[] = {
      {"{}", true},
      {" \r\n\t{}\n", true},
      {R"({"a":[1,2.5,"x",null,true,{}]})", true},
      {"\xEF\xBB\xBF{}", true},  // a byte-order mark is tolerated, as by most readers
      {"[]", false},
      {"\"str\"", false},
      {"17", false},
      {"null", false},
      {"", false},
      {" ", false},
      {"{", false},
      {"{} {}", false},
      {"{}x", false},
      {std::string("{}\0", 3), false},
      {std::string("{}\0garbage", 10), false},
      {std::string("{\"a\":\"\0\"}", 8), false},
      {"{\"a\":1e400}", false},  // overflows a double
      {"{\"a\":1,}", false},
      {"{'a':1}", false},
      {"{\"a\":1} // note", false},
      {"/* note */ {}", false},
      {"{\"a\":NaN}", false},
      {"{\"a\":01}", false},
      {"{\"a\":\"\xFF\"}", false},          // not UTF-8
      {"{\"a\":\"\xC0\xAF\"}", false},      // overlong
      {"{\"a\":\"\xED\xA0\x80\"}", false},  // surrogate encoded in UTF-8
      {"{\"a\":\"\x01\"}", false},          // raw control character in a string
      {"{\"a\":\"\\ud800\"}", false},       // lone surrogate escape
      {"{\"\xFF\":1}", false},
      {"{\"a\":\"é\"}", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readJsonObject(c.body).has_value(), c.object) << "body: " << c.body;
  }
}

TEST(JsonReader, DepthIsBoundedWithoutRecursion) {
  // 256 levels in all is the bound: the top-level object is the first.
  EXPECT_TRUE(readJsonObject("{\"v\":" + nested(255) + "}"));
  // The object is level 1, so 255 arrays end exactly at 256; one more makes level 257, where
  // start_array returns false and parsing stops.
  EXPECT_FALSE(readJsonObject("{\"v\":" + nested(256) + "}"));
  // Far deeper than any stack: refused, not crashed.
  EXPECT_FALSE(readJsonObject("{\"version\":" + nested(1'000'000) + "}"));
  EXPECT_FALSE(readJsonObject("{\"version\":" + std::string(1'000'000, '[')));
  std::string objects;
  for (int i = 0; i < 100'000; ++i) objects += "{\"a\":";
  EXPECT_FALSE(readJsonObject(objects + "1" + std::string(100'000, '}')));
}

TEST(JsonReader, KeepsIntegersUnsignedAndFloatingApart) {
  const auto doc =
      readJsonObject(R"({"i":2,"f":2.0,"h":2.5,"big":1e30,"max":9223372036854775807,)"
                     R"("past":9223372036854775808,"min":-9223372036854775808,"b":true})");
  ASSERT_TRUE(doc);
  using Type = JsonValue::value_t;
  // The library stores an integer literal without a minus sign as unsigned, so even 2 is not
  // number_integer; get still converts it to a signed type.
  EXPECT_EQ((*doc)["i"].type(), Type::number_unsigned);
  EXPECT_EQ((*doc)["i"].get<std::int64_t>(), 2);
  EXPECT_EQ((*doc)["f"].type(), Type::number_float);
  EXPECT_EQ((*doc)["h"].type(), Type::number_float);
  EXPECT_EQ((*doc)["big"].type(), Type::number_float);
  EXPECT_EQ((*doc)["max"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::max());
  // One past the signed maximum, 2^63 still fits 64 unsigned bits, so it stays an exact integer
  // instead of becoming a double.
  EXPECT_EQ((*doc)["past"].type(), Type::number_unsigned);
  EXPECT_EQ((*doc)["past"].get<std::uint64_t>(), 9223372036854775808u);
  EXPECT_EQ((*doc)["min"].type(), Type::number_integer);
  EXPECT_EQ((*doc)["min"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE((*doc)["b"].is_boolean());
  EXPECT_FALSE((*doc)["b"].is_number());
}

TEST(JsonWriter, PrettyPrintsWithSortedKeysAndRoundTrips) {
  const auto doc = readJsonObject(R"({"b":{"z":1,"a":[true,null]},"a":"é\u0001\"","c":-2.5})");
  ASSERT_TRUE(doc);
  const std::string text = writeJson(*doc);
  EXPECT_EQ(text,
            "{\n"
            "  \"a\": \"é\\u0001\\\"\",\n"
            "  \"b\": {\n"
            "    \"a\": [\n"
            "      true,\n"
            "      null\n"
            "    ],\n"
            "    \"z\": 1\n"
            "  },\n"
            "  \"c\": -2.5\n"
            "}");
  EXPECT_EQ(JsonValue::parse(text), *doc);
}

TEST(JsonWriter, WritesWhatTheLibrarysPrettyPrinterWrites) {
  using Json = JsonValue;
  // The rows of plain names with an odd last element make writePlainStrings give up with three
  // elements already in the output. It has to cut the text back to where it began, or those names
  // would appear twice once the general path writes the array again.
  const struct {
    const char* row;
    Json value;
  } cases[] = {
      {"empty object", Json::object()},
      {"empty containers inside",
       {{"a", Json::array()},
        {"b", Json::object()},
        {"c", {Json::array(), Json::object(), {1, Json::array()}}}}},
      {"plain names", {{"formats", {"pdf", "application/x-f00001", ""}}, {"n", nullptr}}},
      {"escapes in values",
       {{"v",
         {"q\"uote", "back\\slash", "\x01", "a\x1F", "\n", "\t", "\x7F", "é", "\u2028", "/"}}}},
      {"escapes in keys", {{"a\"b", 1}, {"é", 2}, {"\t", 3}, {"\\", 4}}},
      {"ill-formed UTF-8", {{"k\xFF", "v\xC0\xAF"}, {"cut", "\xE2\x82"}}},
      {"numbers",
       {{"i", std::numeric_limits<std::int64_t>::min()},
        {"u", std::numeric_limits<std::uint64_t>::max()},
        {"f", {-0.0, 0.1, 1.0, 1e300, 5e-324}},
        {"inf", std::numeric_limits<double>::infinity()}}},
      {"objects in arrays in objects", {{"a", {{{"x", {{"y", {true, false}}}}}, Json::object()}}}},
      {"many empty names", {{"formats", Json(std::vector<std::string>(3000, ""))}}},
      {"many one-character names", {{"formats", Json(std::vector<std::string>(3000, "x"))}}},
      {"plain names nested deeper", {{"a", {{{"b", {"x", "", "yz"}}}, {"c", "d"}}}}},
      {"plain names, the last to escape", {{"formats", {"", "x", "pdf", "\n"}}}},
      {"plain names, the last not a string", {{"formats", {"", "x", "pdf", 1}}}},
      {"plain names, the last an array of them", {{"formats", {"", "x", {"y", ""}}}}},
  };
  for (const auto& c : cases) {
    // The indent, the unescaped non-ASCII text and the replace handler match the Writer's
    // settings; dump's default handler would throw on the ill-formed rows.
    EXPECT_EQ(writeJson(c.value), c.value.dump(2, ' ', false, Json::error_handler_t::replace))
        << c.row;
  }
}

TEST(JsonWriter, NeverThrowsOnWhatJsonCannotHold) {
  // Only values built in memory can be ill-formed; the writer repairs them.
  JsonValue value = {{"bad",
                      "a\xFF"
                      "b"},
                     {"inf", std::numeric_limits<double>::infinity()},
                     {"nan", std::numeric_limits<double>::quiet_NaN()}};
  std::string text;
  ASSERT_NO_THROW(text = writeJson(value));
  // The strict reader refuses a raw 0xFF byte and a bare inf or nan, so getting a value back shows
  // that all three were replaced.
  const auto back = readJsonObject(text);
  ASSERT_TRUE(back) << text;
  // EF BF BD is U+FFFD in UTF-8. The literal is split because b is a hex digit and would otherwise
  // be read as part of the escape before it.
  EXPECT_EQ((*back)["bad"],
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_TRUE((*back)["inf"].is_null());
  EXPECT_TRUE((*back)["nan"].is_null());
}

TEST(JsonWriter, HandlesTheDeepestAcceptedDocument) {
  const auto doc = readJsonObject("{\"v\":" + nested(255) + "}");
  ASSERT_TRUE(doc);
  const JsonValue copy = *doc;
  // Copying and writing both go down all 256 levels. Had the written text been refused, the empty
  // optional would not equal doc.
  EXPECT_EQ(readJsonObject(writeJson(copy)), doc);
}

TEST(JsonWriter, KeysFollowThePlatformWritersOrder) {
  using Keys = std::vector<std::string>;
  // In the leading-zeros row, x01 and x1 tie in the loose pass, both runs being worth 1, and the
  // literal pass then puts 0 before 1. In the last row U+1F600 precedes U+E000 because utf16Rank
  // lifts the latter to 0x11E000.
  const struct {
    const char* row;
    Keys written;  // each row's keys, in the order expected
  } cases[] = {
      {"case ignored, then upper before lower", {"a", "B", "b", "c"}},
      {"digit runs by value", {"x2", "x9", "x10", "x100"}},
      {"leading zeros equal by value, then literal", {"x01", "x1", "x001a", "x1b"}},
      {"digits before letters, after lower punctuation", {"!", "0", "9", "10", "_", "a"}},
      {"prefix first", {"ab", "ab0", "abc"}},
      {"the issue's example", {"a", "B", "b", "x9", "x10"}},
      {"protocol names", {"alpha", "Zeta"}},
      {"non-ASCII folded, accents kept", {"e", "f", "É", "é", "а", "Б", "б", "я"}},
      {"UTF-16 order: astral before U+E000", {"\xF0\x9F\x98\x80", "\xEE\x80\x80", "\xEF\xBC\xA1"}},
  };
  for (const auto& c : cases) {
    for (std::size_t i = 0; i + 1 < c.written.size(); ++i) {
      EXPECT_TRUE(platformKeyLess(c.written[i], c.written[i + 1]))
          << c.row << ": " << c.written[i] << " before " << c.written[i + 1];
      // Exactly one direction may hold: std::map takes two keys for the same one when neither is
      // less, so a tie would lose a member.
      EXPECT_FALSE(platformKeyLess(c.written[i + 1], c.written[i]))
          << c.row << ": " << c.written[i + 1] << " after " << c.written[i];
    }
    EXPECT_FALSE(platformKeyLess(c.written[0], c.written[0])) << c.row;
    // Written from a document holding them in reverse, nested in an array.
    std::string body = R"({"v":[{)";
    for (auto key = c.written.rbegin(); key != c.written.rend(); ++key) {
      body += (key == c.written.rbegin() ? "\"" : ",\"") + *key + "\":1";
    }
    body += "}]}";
    const auto doc = readJsonObject(body);
    ASSERT_TRUE(doc) << c.row;
    const std::string text = writeJson(*doc);
    std::size_t at = 0;
    for (const std::string& key : c.written) {
      // The search resumes at the previous key's position, so a key written too early is not
      // found. The quotes in the pattern keep ab from matching inside ab0.
      const std::size_t next = text.find("\"" + key + "\": 1", at);
      ASSERT_NE(next, std::string::npos) << c.row << ": " << key << " out of order in " << text;
      at = next;
    }
  }
}
