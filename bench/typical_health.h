#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

inline constexpr const char* kTypicalHealth =
    R"({"version":"3.1.0","protocol":3,"formats":["pdf","docx","odt","rtf"],)"
    R"("activeSessions":1,"maxSessions":4,"network":"loopback-only"})";

// The same document listing 45,000 formats, just under the 1 MiB body bound:
// the longest list a service can make the dialog show.
inline std::string healthListing(const std::string& formats) {
  return R"({"version":"3.1.0","protocol":3,"formats":[)" + formats +
         R"(],"activeSessions":1,"maxSessions":4,"network":"loopback-only"})";
}

inline std::string hugeHealth() {
  std::string formats;
  char name[32];
  for (int i = 0; i < 45000; ++i) {
    std::snprintf(name, sizeof name, "%s\"application/x-f%05d\"", i ? "," : "", i);
    formats += name;
  }
  return healthListing(formats);
}

// Many tiny elements, under the 1 MiB bound: the most values a body can
// make the program read, copy and write. `name` is "" (340,000 of them) or
// "x" (200,000).
inline std::string tinyNamesHealth(const std::string& name, int count) {
  const std::string element = '"' + name + '"';
  std::string formats;
  formats.reserve(static_cast<std::size_t>(count) * (element.size() + 1));
  for (int i = 0; i < count; ++i) {
    if (i) formats += ',';
    formats += element;
  }
  return healthListing(formats);
}
