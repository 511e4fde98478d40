#pragma once

#include <cstdlib>

// Whether the session names this variable (set and not empty), as with
// DISPLAY and WAYLAND_DISPLAY. Inline, for the program and its desktop module
// alike.
inline bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}
