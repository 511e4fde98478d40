#pragma once

#include <regex>
#include <string>

// The size a client last gave its window (xdg_surface.set_window_geometry),
// read from the Wayland library's trace of it (WAYLAND_DEBUG=client); 0 by 0
// when it gave none.
struct WindowSize {
  int width = 0;
  int height = 0;
};

inline WindowSize lastWindowGeometry(const std::string& trace) {
  static const std::regex request(R"(set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\))");
  WindowSize size;
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), request);
       it != std::sregex_iterator(); ++it) {
    size = {std::stoi((*it)[1]), std::stoi((*it)[2])};
  }
  return size;
}
