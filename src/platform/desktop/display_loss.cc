#include "platform/desktop/display_loss.h"

#include <unistd.h>

#include <atomic>
#include <utility>

namespace {

std::function<void()> endRun;
std::atomic_flag ending;

}  // namespace

void whenDisplayCloses(std::function<void()> end) { endRun = std::move(end); }

void endRunIfDisplayClosed(bool connectionBroken) {
  if (!connectionBroken || !endRun) return;
  // The toolkit's threads may all say so at once: one line, and the others
  // wait for the end.
  if (ending.test_and_set()) {
    for (;;) ::pause();
  }
  endRun();
}
