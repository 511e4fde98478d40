#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The application bundle holding the running executable (…/X.app when the
// executable sits in X.app/Contents/MacOS), found from its real path.
std::optional<std::filesystem::path> mainBundlePath();

// A string value of a top-level key of an XML or binary property list.
std::optional<std::string> plistString(std::string_view plistBytes, const char* key);

// The bundle's Info.plist value for key, when it is a string.
std::optional<std::string> bundleInfoString(const std::filesystem::path& bundle, const char* key);
