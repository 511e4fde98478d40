// Launches a command and reports, from the X server's own MapNotify event,
// the milliseconds until its first top-level window is mapped, and the peak
// resident memory of its process tree at that moment. The watch on the root
// window starts before the launch, so no map can be missed.
// Usage: map_watch TIMEOUT_MS COMMAND [ARGS...]   prints "MS KIB", or "timeout".
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long peakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// The tree's peak: the process and every descendant alive now.
long treePeakKib(pid_t root) {
  long total = peakKib(root);
  DIR* proc = opendir("/proc");
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0 || pid == root) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    int parent = 0;
    std::sscanf(text.c_str() + close + 2, "%*c %d", &parent);
    for (pid_t p = parent; p > 1;) {
      if (p == root) {
        total += peakKib(pid);
        break;
      }
      std::ifstream up("/proc/" + std::to_string(p) + "/stat");
      std::string t((std::istreambuf_iterator<char>(up)), {});
      const auto c = t.rfind(')');
      if (c == std::string::npos) break;
      std::sscanf(t.c_str() + c + 2, "%*c %d", &p);
    }
  }
  closedir(proc);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int timeoutMs = std::atoi(argv[1]);
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) return 2;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask));

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  bool mapped = false;
  const int fd = xcb_get_file_descriptor(x);
  while (!mapped) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (elapsed.count() > timeoutMs) break;
    pollfd ready{fd, POLLIN, 0};
    poll(&ready, 1, 10);
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) mapped = true;
      free(event);
      if (mapped) break;
    }
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (mapped) {
    usleep(200 * 1000);  // let the tree settle at its peak
    std::printf("%.1f %ld\n", ms, treePeakKib(child));
  } else {
    std::printf("timeout\n");
  }
  kill(-child, SIGTERM);
  waitpid(child, nullptr, 0);
  xcb_disconnect(x);
  return mapped ? 0 : 1;
}
