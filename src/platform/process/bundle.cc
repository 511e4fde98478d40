/*
 * Locates the application bundle around the running executable and reads single string values from
 * a bundle's Info.plist. bundleInfoString loads the file under a size cap and passes the bytes to
 * plistString, which has libplist parse them. Every failure on the way ends as nullopt, so callers
 * cannot tell a missing file from a missing key.
 */
#include "platform/process/bundle.h"

#include <plist/plist.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <system_error>

namespace {

// Our own Info.plist is a few hundred bytes; anything this large is not it.
constexpr std::uintmax_t kMaxInfoPlist = 1024 * 1024;

struct PlistDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};

std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error || size > kMaxInfoPlist) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::optional<std::filesystem::path> mainBundlePath() {
  std::error_code error;
  // Resolves symbolic links, so a link to the executable from elsewhere still leads to the bundle.
  const auto executable = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return std::nullopt;
  const auto macos = executable.parent_path();
  const auto contents = macos.parent_path();
  const auto bundle = contents.parent_path();
  // /opt/X.app/Contents/MacOS/run gives /opt/X.app.
  if (macos.filename() != "MacOS" || contents.filename() != "Contents" ||
      bundle.extension() != ".app") {
    return std::nullopt;
  }
  return bundle;
}

std::optional<std::string> plistString(std::string_view bytes, const char* key) {
  // libplist takes a 32-bit length; the cast below would silently cut a larger one.
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  plist_t raw = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
  // Owns the whole tree. The value found below belongs to it, so its text is copied out before
  // returning.
  const std::unique_ptr<void, PlistDeleter> root(raw);
  if (!root || plist_get_node_type(raw) != PLIST_DICT) return std::nullopt;
  plist_t value = plist_dict_get_item(raw, key);
  if (!value || plist_get_node_type(value) != PLIST_STRING) return std::nullopt;
  std::uint64_t length = 0;
  const char* text = plist_get_string_ptr(value, &length);
  if (!text) return std::string();
  return std::string(text, length);
}

std::optional<std::string> bundleInfoString(const std::filesystem::path& bundle, const char* key) {
  const auto bytes = readSmallFile(bundle / "Contents" / "Info.plist");
  if (!bytes) return std::nullopt;
  return plistString(*bytes, key);
}
