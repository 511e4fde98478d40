// Launches a command under sway and reports, from the compositor's own
// "window new" event, the milliseconds until its first window is there, the
// peak resident memory of its process tree at that moment, and the window's
// shell (xdg_shell for a native Wayland window, xwayland for an X one). The
// subscription is taken before the launch, so no window can be missed.
// Usage: window_watch TIMEOUT_MS COMMAND [ARGS...]
//   prints "MS KIB SHELL", or "timeout".
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "process_tree.h"

namespace {

constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t kSubscribe = 2;
constexpr std::uint32_t kWindowEvent = 0x80000003;

bool sendMessage(int fd, std::uint32_t type, const std::string& payload) {
  std::string message(kMagic, sizeof kMagic);
  const auto length = static_cast<std::uint32_t>(payload.size());
  message.append(reinterpret_cast<const char*>(&length), 4);
  message.append(reinterpret_cast<const char*>(&type), 4);
  message += payload;
  return ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(message.size());
}

bool readAll(int fd, char* into, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::recv(fd, into, size, 0);
    if (n <= 0) return false;
    into += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool readMessage(int fd, std::uint32_t& type, std::string& payload) {
  char header[sizeof kMagic + 8];
  if (!readAll(fd, header, sizeof header)) return false;
  std::uint32_t length = 0;
  std::memcpy(&length, header + sizeof kMagic, 4);
  std::memcpy(&type, header + sizeof kMagic + 4, 4);
  payload.assign(length, '\0');
  return readAll(fd, payload.data(), length);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int timeoutMs = std::atoi(argv[1]);
  const char* path = std::getenv("SWAYSOCK");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (!path || std::strlen(path) >= sizeof address.sun_path) return 2;
  std::strcpy(address.sun_path, path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 2;
  std::uint32_t type = 0;
  std::string payload;
  if (!sendMessage(fd, kSubscribe, R"(["window"])") || !readMessage(fd, type, payload) ||
      type != kSubscribe || payload.find("true") == std::string::npos) {
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = launch(argv + 2);
  std::string shell;
  while (shell.empty()) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (elapsed.count() > timeoutMs) break;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 10) <= 0) continue;
    if (!readMessage(fd, type, payload)) break;
    if (type != kWindowEvent) continue;
    const auto event = nlohmann::json::parse(payload, nullptr, false);
    if (event.is_object() && event.value("change", "") == "new") {
      shell = event["container"].value("shell", "unknown");
    }
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!shell.empty()) {
    usleep(200 * 1000);  // let the tree settle at its peak
    std::printf("%.1f %ld %s\n", ms, treePeakKib(child), shell.c_str());
  } else {
    std::printf("timeout\n");
  }
  kill(-child, SIGTERM);
  waitpid(child, nullptr, 0);
  ::close(fd);
  return shell.empty() ? 1 : 0;
}
