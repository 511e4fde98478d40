#include "main/run_state.h"
#include "platform/backends.h"
#include "platform/process/setup.h"

int main() {
  prepareProcess();
  // The run's values live until the process ends.
  [[maybe_unused]] const RunState run = runStatusCheck(chooseBackend());
  return 0;
}
