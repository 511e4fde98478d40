#include "platform/process/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

// Every handler here does only async-signal-safe work (a flag, tcgetpgrp,
// tcsetattr, sigprocmask, write, _exit), so it acts on whichever thread the
// signal lands on: a toolkit's, or the main one waiting for it or for the
// HTTP client's (which takes none).

namespace {

struct HeldTerminal {
  int fd = -1;
  termios saved{};
  termios singleKeys{};
  int outFd = -1;
  std::string_view keyHints;
};
HeldTerminal held;
volatile sig_atomic_t holding = 0;

void write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(held.outFd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

volatile sig_atomic_t handingOver = 0;
volatile sig_atomic_t endRequested = 0;

bool inForeground() { return ::tcgetpgrp(held.fd) == ::getpgrp(); }

// The terminal's mode belongs to its foreground: in the background (after
// Ctrl-Z and `bg`) the mode was put back at the stop and is the foreground
// job's now, so it is left alone. SIGTTOU stays blocked meanwhile, so that a
// run sent to the background between the check and the call is not stopped.
void setMode(const termios& mode) {
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &previous);
  if (inForeground()) ::tcsetattr(held.fd, TCSANOW, &mode);
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void putTerminalBack() {
  if (holding) setMode(held.saved);
}

void endAsClose(int) {
  if (handingOver) {
    endRequested = 1;
    return;
  }
  if (holding && inForeground()) {
    putTerminalBack();
    write("\n");  // as the dialog leaves the line after Close
  }
  ::_exit(0);
}

// The signals whose default ends the process, besides SIGTERM and SIGINT
// (which end it as Close does), SIGHUP and SIGPIPE (ignored); the real-time
// ones are added where they are installed.
constexpr int kFatal[] = {SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                          SIGSEGV, SIGUSR1,   SIGUSR2, SIGALRM, SIGSTKFLT, SIGXCPU,
                          SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,    SIGSYS};
struct sigaction previousFatal[std::size(kFatal)];
struct sigaction previousRealTime[64];
struct sigaction previousStop, previousContinue;

const struct sigaction& previousAction(int signal) {
  for (std::size_t i = 0; i < std::size(kFatal); ++i) {
    if (kFatal[i] == signal) return previousFatal[i];
  }
  return previousRealTime[signal - SIGRTMIN];
}

// The signal's own action follows once the handler returns: it is blocked
// until then.
void endByDefault(int signal) {
  const int saved = errno;
  putTerminalBack();
  ::sigaction(signal, &previousAction(signal), nullptr);
  ::raise(signal);
  errno = saved;
}

// Once continued in the foreground, the single-key mode is set again and
// the keys shown; in the background the terminal is not ours to set, and
// `fg` continues the process once more. Whoever comes first does it: the
// terminal already in single keys is left alone.
void takeTerminalBack() {
  termios now;
  if (holding && inForeground() && ::tcgetattr(held.fd, &now) == 0 &&
      (now.c_lflag & (ICANON | ECHO)) != 0) {
    setMode(held.singleKeys);
    write(held.keyHints);
  }
}

void stop(int) {
  const int saved = errno;
  putTerminalBack();
  struct sigaction current;
  ::sigaction(SIGTSTP, &previousStop, &current);
  sigset_t stopOnly;
  sigemptyset(&stopOnly);
  sigaddset(&stopOnly, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stopOnly, nullptr);
  ::raise(SIGTSTP);
  // Continued. SIGCONT's handler may not have run yet (where a runtime holds
  // signals back until the read under way returns, it runs after the next
  // key), so the terminal is taken back here too.
  takeTerminalBack();
  ::sigaction(SIGTSTP, &current, nullptr);
  errno = saved;
}

// Also after a stop that was not Ctrl-Z's (SIGSTOP, a job control tool).
void resume(int) {
  const int saved = errno;
  takeTerminalBack();
  errno = saved;
}

// A signal ignored from the start stays ignored.
void install(int signal, void (*handler)(int), struct sigaction* previous) {
  ::sigaction(signal, nullptr, previous);
  if (previous->sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

void prepareSignals() {
  for (const int signal : {SIGTERM, SIGINT}) {
    struct sigaction inherited;
    install(signal, endAsClose, &inherited);
  }
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGHUP, SIG_IGN);
}

void beginHandOver() { handingOver = 1; }

bool endAwaited() { return endRequested != 0; }

void endHandOver() {
  handingOver = 0;
  if (endRequested) ::_exit(0);
}

void holdTerminal(int fd, const termios& saved, const termios& singleKeys, int outFd,
                  std::string_view keyHints) {
  held = {fd, saved, singleKeys, outFd, keyHints};
  holding = 1;
  for (std::size_t i = 0; i < std::size(kFatal); ++i) {
    install(kFatal[i], endByDefault, &previousFatal[i]);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    install(signal, endByDefault, &previousRealTime[signal - SIGRTMIN]);
  }
  install(SIGTSTP, stop, &previousStop);
  install(SIGCONT, resume, &previousContinue);
}

void releaseTerminal() {
  putTerminalBack();
  holding = 0;
  for (std::size_t i = 0; i < std::size(kFatal); ++i) {
    ::sigaction(kFatal[i], &previousFatal[i], nullptr);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    ::sigaction(signal, &previousRealTime[signal - SIGRTMIN], nullptr);
  }
  ::sigaction(SIGTSTP, &previousStop, nullptr);
  ::sigaction(SIGCONT, &previousContinue, nullptr);
}
