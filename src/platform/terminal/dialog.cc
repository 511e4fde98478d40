#include "platform/terminal/dialog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include "platform/process/notice.h"
#include "platform/process/signals.h"
#include "platform/terminal/text.h"

namespace {

constexpr std::size_t kMaxWrapWidth = 100;

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Once a signal has ended the run, a terminal that stopped reading (a paused
// window, a stalled connection) has this long to read the rest of the
// sequence.
constexpr auto kSequenceAfterSignal = std::chrono::seconds(2);

// The clipboard sequence whole, or false when the terminal went away or a
// signal's wait ran out first. fd does not block. SIGTERM and SIGINT are
// held back but for the waits, so that one of them always wakes the wait.
bool writeWholeSequence(int fd, std::string_view bytes) {
  sigset_t ending, previous;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  ::pthread_sigmask(SIG_BLOCK, &ending, &previous);
  std::optional<std::chrono::steady_clock::time_point> deadline;
  bool whole = true;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      whole = false;
      break;
    }
    if (!deadline && endAwaited()) {
      deadline = std::chrono::steady_clock::now() + kSequenceAfterSignal;
    }
    timespec wait{};
    if (deadline) {
      const auto left = *deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) {
        whole = false;
        break;
      }
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      wait = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    }
    pollfd writable{fd, POLLOUT, 0};
    ::ppoll(&writable, 1, deadline ? &wait : nullptr, &previous);
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return whole;
}

// What the terminal has not read yet is dropped, and CAN ends the sequence
// it may be inside without acting on it, so its clipboard keeps what it held.
// Never a stop for doing so from the background.
void cancelSequence(int fd) {
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::pthread_sigmask(SIG_BLOCK, &ttou, &previous);
  ::tcflush(fd, TCOFLUSH);
  [[maybe_unused]] const ssize_t n = ::write(fd, "\x18", 1);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

std::optional<char> readByte(int fd) {
  char c;
  for (;;) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

// The dialog as shown: the text, and the key hints last, which are shown
// again when the dialog takes keys again after a stop.
struct Screen {
  std::string text;
  std::string keyHints;
};

Screen render(const DialogContents& contents, const PlatformTexts& texts, int outFd) {
  const bool tty = ::isatty(outFd);
  std::size_t width = 0;
  if (winsize size{}; tty && ::ioctl(outFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    width = std::min<std::size_t>(size.ws_col, kMaxWrapWidth);
  }
  const std::string bold = tty ? "\x1b[1m" : "";
  const std::string plain = tty ? "\x1b[0m" : "";
  std::string screen = "\n" + bold + terminalSafe(contents.headline) + plain + "\n\n";
  const std::string body = terminalSafe(contents.informativeText);
  if (width > 0) {
    for (const std::string& line : wrapText(body, width)) screen += line + "\n";
  } else {
    screen += body + "\n";
  }
  std::string keyHints = "\n  " + bold + std::string(texts.firstKey) +
                         terminalSafe(contents.firstButton) + plain + "    " +
                         std::string(texts.secondKey) + terminalSafe(contents.secondButton) + "\n";
  return {screen + keyHints, keyHints};
}

// What a key means, the same typed alone or as a whole line.
std::optional<DialogChoice> choiceForKey(char key) {
  switch (key) {
    case '\r':
    case '\n':
    case '1':
      return DialogChoice::firstButton;
    case '2':
    case 'q':
    case 'Q':
    case '\x1b':
      return DialogChoice::secondButton;
    default:
      return std::nullopt;
  }
}

DialogChoice readKey(int inFd) {
  for (;;) {
    const auto c = readByte(inFd);
    if (!c || *c == '\x04') return DialogChoice::secondButton;
    if (*c == '\x1b') {
      // A lone Esc is the key; Esc followed at once by more is an arrow or
      // function key, which is drained and ignored.
      pollfd more{inFd, POLLIN, 0};
      if (::poll(&more, 1, 30) > 0) {
        char drain[64];
        while (::poll(&more, 1, 0) > 0 && ::read(inFd, drain, sizeof drain) > 0) {
        }
        continue;
      }
    }
    if (const auto choice = choiceForKey(*c)) return *choice;
  }
}

// Single keys: the terminal is switched before anything is shown, so a key
// typed the moment the dialog appears is read as a key, never as a line edit.
// A hang-up ends it like any other end of input: SIGHUP is ignored, so the
// read fails.
DialogChoice showAndReadKey(const Screen& screen, int inFd, int outFd) {
  termios mode{};
  if (::tcgetattr(inFd, &mode) != 0) {
    writeAll(outFd, screen.text);
    return readKey(inFd);
  }
  termios raw = mode;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  holdTerminal(inFd, mode, raw, outFd, screen.keyHints);
  ::tcsetattr(inFd, TCSANOW, &raw);
  writeAll(outFd, screen.text);
  const DialogChoice choice = readKey(inFd);
  releaseTerminal();
  return choice;
}

DialogChoice readLine(int inFd) {
  for (;;) {
    std::string line;
    std::optional<char> c;
    while ((c = readByte(inFd)) && *c != '\n') line += *c;
    if (!c && line.empty()) return DialogChoice::secondButton;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return DialogChoice::firstButton;  // Enter alone
    if (line.size() == 1) {
      if (const auto choice = choiceForKey(line[0])) return *choice;
    }
    if (!c) return DialogChoice::secondButton;
  }
}

}  // namespace

DialogChoice runTerminalDialog(const DialogContents& contents, const PlatformTexts& texts, int inFd,
                               int outFd) {
  const Screen screen = render(contents, texts, outFd);
  if (!::isatty(inFd)) {
    writeAll(outFd, screen.text);
    return readLine(inFd);
  }
  const DialogChoice choice = showAndReadKey(screen, inFd, outFd);
  writeAll(outFd, "\n");
  return choice;
}

void writeTerminalClipboard(std::string_view text, const PlatformTexts& texts) {
  const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (tty < 0) {
    tellUser(texts.noTerminalForClipboard);
    return;
  }
  beginHandOver();
  const bool whole = writeWholeSequence(tty, "\x1b]52;c;" + base64(text) + "\x07");
  if (!whole) cancelSequence(tty);
  endHandOver();
  // The terminal decides whether a program may set its clipboard, and says
  // nothing either way; so say what was done.
  if (whole) {
    ::fcntl(tty, F_SETFL, 0);
    writeAll(tty, std::string(texts.handedToTerminal) + "\n");
  }
  ::close(tty);
}
