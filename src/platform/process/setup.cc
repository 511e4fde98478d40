#include "platform/process/setup.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/process/signals.h"

void prepareProcess() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) {
      // open() takes the lowest free number, which is this one.
      const int opened = ::open("/dev/null", O_RDWR);
      if (opened >= 0 && opened != fd) ::close(opened);
    }
  }
  prepareSignals();
}
