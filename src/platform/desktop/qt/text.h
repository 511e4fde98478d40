#pragma once

#include <QString>
#include <string_view>

// The program's UTF-8 text as the toolkit takes it.
inline QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
