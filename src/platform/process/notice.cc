#include "platform/process/notice.h"

#include <unistd.h>

#include <string>

#include "brand/product_brand.h"

void tellUser(std::string_view line) {
  std::string text(ProductBrand::displayName);
  text.append(": ").append(line).append("\n");
  // A closed or full standard error loses the line, nothing more.
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
}
