#include "main/run_state.h"
#include "platform/backends.h"

int main() {
  runStatusCheck(chooseBackend());
  return 0;
}
