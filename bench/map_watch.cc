// Launches a command and reports, from the X server's own MapNotify event,
// the milliseconds until its first top-level window is mapped, and the peak
// resident memory of its process tree at that moment. The watch on the root
// window starts before the launch, so no map can be missed.
// Usage: map_watch TIMEOUT_MS COMMAND [ARGS...]   prints "MS KIB", or "timeout".
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "process_tree.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int timeoutMs = std::atoi(argv[1]);
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) return 2;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask));

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = launch(argv + 2);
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
