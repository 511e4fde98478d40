#include "main/run_state.h"
#include "platform/backends.h"

int main() {
  // The run's values live until the process ends.
  [[maybe_unused]] const RunState run = runStatusCheck(chooseBackend());
  return 0;
}
