/*
 * Follows a GNOME session through a log that is polled and a pipe that takes one command per line,
 * both named by environment variables. Taking a picture uses the pipe, then waits for a marker
 * file beside the picture.
 */
#include "support/gnome_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "support/child_process.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

}  // namespace

std::filesystem::path mutterLog() { return testEnvironment("MUTTER_LOG"); }

std::string CompositorLog::since() const {
  const std::string all = readFile(mutterLog());
  // substr throws when start lies past the end, so a shorter log counts as nothing new.
  return all.size() > start ? all.substr(start) : "";
}

std::string CompositorLog::waitFor(const std::string& pattern) const {
  const std::regex line(pattern);
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::smatch found;
    const std::string text = since();
    // The pattern needs a group to return. The match points into text, which therefore has to be a
    // named string that outlives it.
    if (std::regex_search(text, found, line)) return found[1];
    std::this_thread::sleep_for(milliseconds(20));
  }
  return "";
}

bool tellSession(const std::string& line) {
  const int fd = ::open(testEnvironment("MUTTER_KEYS").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const std::string text = line + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

std::filesystem::path screenShot(const std::string& name) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("status-" + name + "-" + std::to_string(::getpid()) + ".png");
  // A marker left by an earlier picture of the same name would end the wait at once, so it goes
  // before the request is sent.
  std::filesystem::remove(path.string() + ".done");
  if (!tellSession("shot " + path.string())) return path;
  const auto deadline = std::chrono::steady_clock::now() + seconds(30);
  while (!std::filesystem::exists(path.string() + ".done") &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  std::filesystem::remove(path.string() + ".done");
  // The path comes back after a timeout too, so it does not prove that a picture exists.
  return path;
}
