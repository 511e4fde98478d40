// Arbitrary bytes as the bundle's Info.plist.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/process/bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The result is discarded: only a crash or sanitizer report while looking up this one key counts
  // as failure.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)plistString(bytes, "CFBundleShortVersionString");
  return 0;
}
