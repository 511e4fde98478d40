/*
 * Checks property list reading on three levels: bytes in memory, a file in a temporary bundle, and
 * the bundle the build produced. The in-memory rows come from two helpers, one wrapping XML
 * entries and one encoding through libplist, so both formats go through the same expectations.
 */
#include "platform/process/bundle.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <fstream>

namespace {

// The entries are inserted as they stand, so a caller escapes XML characters itself, as the
// "&amp;" row does.
std::string xmlPlist(const std::string& entries) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)" +
         entries + "</dict></plist>";
}

// A binary property list holding the given string value (or an integer).
std::string binaryPlist(const char* key, const char* stringValue, long integerValue = 0) {
  // The dictionary takes ownership of the node set into it, so freeing root later frees both.
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, key,
                      stringValue ? plist_new_string(stringValue) : plist_new_uint(integerValue));
  char* data = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &data, &length);
  // Binary lists contain NUL bytes, so the copy needs the explicit length.
  std::string bytes(data, length);
  std::free(data);
  plist_free(root);
  return bytes;
}

constexpr const char* kKey = "CFBundleShortVersionString";

}  // namespace

TEST(InfoPlist, VersionIsAStringValueOrNothing) {
  const struct {
    const char* row;
    std::string bytes;
    // An empty string and nullopt are different results: a key present with empty text gives "",
    // while a number, an array or an absent key gives nothing.
    std::optional<std::string> version;
  } cases[] = {
      {"xml string", xmlPlist("<key>CFBundleShortVersionString</key><string>2.4</string>"), "2.4"},
      {"xml empty string", xmlPlist("<key>CFBundleShortVersionString</key><string></string>"), ""},
      {"xml entity and non-ASCII",
       xmlPlist("<key>CFBundleShortVersionString</key><string>2.4 &amp; β</string>"), "2.4 & β"},
      {"xml number", xmlPlist("<key>CFBundleShortVersionString</key><integer>24</integer>"),
       std::nullopt},
      {"xml real", xmlPlist("<key>CFBundleShortVersionString</key><real>2.4</real>"), std::nullopt},
      {"xml array",
       xmlPlist("<key>CFBundleShortVersionString</key><array><string>2.4</string></array>"),
       std::nullopt},
      {"xml missing key", xmlPlist("<key>CFBundleVersion</key><string>7</string>"), std::nullopt},
      {"binary string", binaryPlist(kKey, "3.0"), "3.0"},
      {"binary empty string", binaryPlist(kKey, ""), ""},
      {"binary number", binaryPlist(kKey, nullptr, 3), std::nullopt},
      {"top level is not a dict", "<plist version=\"1.0\"><string>2.4</string></plist>",
       std::nullopt},
      {"malformed xml", "<plist><dict><key>CFBundleShortVersionString</key><string>2.4",
       std::nullopt},
      {"garbage", std::string("\x00\x01garbage", 9), std::nullopt},
      {"truncated binary", binaryPlist(kKey, "3.0").substr(0, 20), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(plistString(c.bytes, kKey), c.version) << c.row;
}

TEST(InfoPlist, BundleFileIsReadFromContents) {
  const auto bundle = std::filesystem::temp_directory_path() / "status-check-test-bundle.app";
  // Clears what an interrupted run may have left, since the name is fixed and the first check
  // needs the bundle absent.
  std::filesystem::remove_all(bundle);
  EXPECT_EQ(bundleInfoString(bundle, kKey), std::nullopt) << "no bundle";
  std::filesystem::create_directories(bundle / "Contents");
  EXPECT_EQ(bundleInfoString(bundle, kKey), std::nullopt) << "no Info.plist";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read below.
  std::ofstream(bundle / "Contents" / "Info.plist")
      << xmlPlist("<key>CFBundleShortVersionString</key><string>9.1</string>");
  EXPECT_EQ(bundleInfoString(bundle, kKey), "9.1");
  std::filesystem::remove_all(bundle);
}

TEST(InfoPlist, BuiltBundleCarriesTheProjectVersion) {
  // The path and the version are macros supplied by the build, so this test needs the bundle to be
  // built first.
  const std::filesystem::path bundle = STATUS_CHECK_BUNDLE;
  EXPECT_EQ(bundleInfoString(bundle, "CFBundleShortVersionString"), STATUS_CHECK_VERSION);
  EXPECT_EQ(bundleInfoString(bundle, "CFBundleVersion"), STATUS_CHECK_VERSION);
  EXPECT_EQ(bundleInfoString(bundle, "CFBundleIdentifier"), "com.velmarine.local");
  EXPECT_EQ(bundleInfoString(bundle, "CFBundleName"), "Velmarine Local");
  // The name in the list must match a file in Contents/MacOS, or the bundle could not be launched
  // by it.
  const auto executable = bundleInfoString(bundle, "CFBundleExecutable");
  ASSERT_TRUE(executable);
  EXPECT_TRUE(std::filesystem::exists(bundle / "Contents" / "MacOS" / *executable));
}
