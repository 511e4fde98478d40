#include "platform/process/notice.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "brand/product_brand.h"
#include "platform/process/environment.h"

void tellUser(std::string_view line) {
  std::string text(ProductBrand::displayName);
  text.append(": ").append(line).append("\n");
  // A closed or full standard error loses the line, nothing more.
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
}

void dropLibraryStandardError() {
  if (named("WAYLAND_DEBUG")) return;
  const cookie_io_functions_t discard{
      .read = nullptr,
      .write = [](void*, const char*, std::size_t size) { return static_cast<ssize_t>(size); },
      .seek = nullptr,
      .close = nullptr,
  };
  // A stream without a descriptor, so none is taken from a tight limit.
  if (FILE* nowhere = ::fopencookie(nullptr, "w", discard)) stderr = nowhere;
}

std::string fillIn(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  for (const std::string_view value : values) {
    const auto at = text.find("{}");
    if (at == std::string_view::npos) break;
    out.append(text.substr(0, at)).append(value);
    text.remove_prefix(at + 2);
  }
  return out.append(text);
}
