#pragma once

#include <string>
#include <string_view>
#include <vector>

// A test's names as the program holds its list: views of strings that live
// as long.
inline std::vector<std::string_view> viewsOf(const std::vector<std::string>& names) {
  return {names.begin(), names.end()};
}
