#pragma once

#include <pthread.h>
#include <signal.h>

// Runs start with every signal but the faults blocked on the calling thread,
// so that the threads it starts (a toolkit's own among them) begin with that
// mask and leave SIGTERM, SIGINT and the rest to the main thread, which acts
// on them at once; a thread waiting inside a library would act on one only
// when it next wakes, as under ThreadSanitizer, which holds a signal for the
// thread it landed on. Their own faults still end the process as they would.
// Blocked before any thread starts, so none has a moment without the mask.
template <typename Start>
void startThreadsLeavingSignalsToMain(Start&& start) {
  sigset_t others, previous;
  sigfillset(&others);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
    sigdelset(&others, fault);
  }
  ::pthread_sigmask(SIG_BLOCK, &others, &previous);
  try {
    start();
  } catch (...) {
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}
