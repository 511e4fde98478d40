/*
 * Looks at programs from outside, through whole files, the process entries in /proc, and
 * ImageMagick's convert for counting pixels.
 */
#include "support/program_view.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/child_process.h"

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string loadedLibraries(const std::string& executable) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::error_code error;
      // Entries that are no process, or whose link cannot be read, give an empty path instead of
      // throwing. The executable must be spelled as the link resolves.
      if (std::filesystem::read_symlink(entry.path() / "exe", error) == executable) {
        return readFile(entry.path() / "maps");
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

long pixelsOf(const std::filesystem::path& picture, const char* colour) {
  // Near matches turn magenta, the rest black, then magenta white, so the mean is the matching
  // share: 50 pixels of 200 by 100 give 0.0025, times 20000 is 50.
  const CommandResult counted =
      runCommand({"convert", picture.string(), "-fuzz",   "8%",      "-fill",
                  "#ff00ff", "-opaque",        colour,    "-fuzz",   "0",
                  "-fill",   "black",          "+opaque", "#ff00ff", "-fill",
                  "white",   "-opaque",        "#ff00ff", "-format", "%[fx:round(mean*w*h)]",
                  "info:"});
  return counted.status == 0 ? std::stol("0" + counted.output) : -1;
}
