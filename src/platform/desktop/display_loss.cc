#include "platform/desktop/display_loss.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <utility>

#include "platform/process/thread_signals.h"

namespace {

std::function<void()> endRun;
std::atomic<int> watched = -1;
std::atomic_flag ending;

constexpr short kHungUp = POLLRDHUP | POLLHUP | POLLERR;

// Asks for no data, so the toolkit reads every byte it is sent.
bool hungUp(int fd, int timeout) {
  pollfd connection{fd, POLLRDHUP, 0};
  int ready;
  while ((ready = ::poll(&connection, 1, timeout)) < 0 && errno == EINTR) {
  }
  return ready == 1 && (connection.revents & kHungUp) != 0;
}

}  // namespace

void whenDisplayCloses(std::function<void()> end) { endRun = std::move(end); }

void watchDisplayConnection(int fd) {
  if (fd < 0) return;
  watched = fd;
  startThreadsLeavingSignalsToMain([fd] {
    std::thread([fd] {
      if (hungUp(fd, -1)) endRunIfDisplayClosed(true);
    }).detach();
  });
}

void endRunIfDisplayClosed(bool toolkitSaysBroken) {
  const int fd = watched;
  if (!toolkitSaysBroken && (fd < 0 || !hungUp(fd, 0))) return;
  if (!endRun) return;
  // The watcher and the toolkit's threads may all see it at once: one line,
  // and the others wait for the end.
  if (ending.test_and_set()) {
    for (;;) ::pause();
  }
  endRun();
}

void endRunWhenXlibConnectionBreaks() {
  // Looked up, not linked: a session whose toolkit needs no Xlib never loads it.
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  if (const auto setHandler =
          reinterpret_cast<decltype(&XSetIOErrorHandler)>(::dlsym(xlib, "XSetIOErrorHandler"))) {
    setHandler([](Display*) -> int {
      endRunIfDisplayClosed(true);
      return 0;
    });
  }
  ::dlclose(xlib);
}
