#pragma once

#include <cstdio>
#include <string>

inline constexpr const char* kTypicalHealth =
    R"({"version":"3.1.0","protocol":3,"formats":["pdf","docx","odt","rtf"],)"
    R"("activeSessions":1,"maxSessions":4,"network":"loopback-only"})";

// The same document listing 45,000 formats, just under the 1 MiB body bound:
// the longest list a service can make the dialog show.
inline std::string hugeHealth() {
  std::string formats;
  char name[32];
  for (int i = 0; i < 45000; ++i) {
    std::snprintf(name, sizeof name, "%s\"application/x-f%05d\"", i ? "," : "", i);
    formats += name;
  }
  return R"({"version":"3.1.0","protocol":3,"formats":[)" + formats +
         R"(],"activeSessions":1,"maxSessions":4,"network":"loopback-only"})";
}
