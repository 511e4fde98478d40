/*
 * Runs programs for the tests in two ways: on a pseudo-terminal a test can talk to, and over a
 * pair of pipes for one command run to its end. All terminal output passes through readSome into
 * screen_, so waiting for text and finishing extend the same transcript. A pid_ above zero means a
 * child not yet reaped; the wait that reaps it sets -1, so no later signal can reach a reused
 * process number. The remaining functions build environments and turn a transcript into text that
 * can be compared.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

PtyChild::PtyChild(const std::string& program, const std::vector<std::string>& environment,
                   unsigned short columns, const std::vector<std::string>& arguments)
    : started_(std::chrono::steady_clock::now()) {
  // Both arrays point into the caller's strings and end in a null pointer, as exec requires. They
  // are built before the fork, so the child has only to exec.
  std::vector<char*> env;
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  winsize size{};
  size.ws_row = 40;
  size.ws_col = columns;
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  // The child has the terminal as stdin, stdout and stderr, so its error messages reach screen_
  // too. If exec fails, _exit skips the exit handlers and buffers copied from the test process.
  if (pid_ == 0) {
    ::execvpe(program.c_str(), argv.data(), env.data());
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtyChild::~PtyChild() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

double PtyChild::secondsSinceStart() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

bool PtyChild::readSome(std::chrono::milliseconds timeout) {
  // After hangUp there is nothing to poll; sleeping instead keeps a caller's loop, such as the one
  // in finish, from spinning.
  if (master_ < 0) {
    std::this_thread::sleep_for(timeout);
    return false;
  }
  pollfd ready{master_, POLLIN, 0};
  // False means either that nothing came in time or that the terminal has ended; callers ask
  // waitpid to tell the two apart.
  if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;  // EIO once the child and its descendants closed the pty
  screen_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool PtyChild::waitFor(std::string_view text, std::chrono::milliseconds timeout, std::size_t from) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (screen_.find(text, from) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (!readSome(left)) {
      int status;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        // The text may have been written just before the exit, so what the terminal still holds is
        // drained without waiting before the last search.
        while (readSome(std::chrono::milliseconds(0))) {
        }
        return screen_.find(text, from) != std::string::npos;
      }
    }
  }
  return true;
}

void PtyChild::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes; the loop sends the rest.
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyChild::hangUp() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

bool PtyChild::exitsUnread(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (pid_ > 0) {
    // An exit status can be collected only once, so it is kept in waitStatus_ for finish, whose
    // own wait loop is then skipped.
    if (::waitpid(pid_, &waitStatus_, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int PtyChild::finish(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = waitStatus_;
  while (pid_ > 0) {
    // Reading between checks keeps the child from blocking on a full terminal buffer and so never
    // exiting.
    readSome(std::chrono::milliseconds(20));
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      break;
    }
    // The child is still running here and pid_ stays set, so the destructor kills and reaps it.
    if (std::chrono::steady_clock::now() >= deadline) return -1;
  }
  while (readSome(std::chrono::milliseconds(20))) {
  }
  // A child ended by SIGTERM returns -1 like a timeout, but leaves 15 in endingSignal_.
  endingSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void PtyChild::signal(int number) {
  // kill treats zero and negative numbers as groups of processes, so a reaped child's -1 must not
  // reach it.
  if (pid_ > 0) ::kill(pid_, number);
}

termios PtyChild::mode() const {
  termios mode{};
  ::tcgetattr(master_, &mode);
  return mode;
}

std::vector<std::string> baseEnvironment() {
  const char* path = std::getenv("PATH");
  std::vector<std::string> environment{std::string("PATH=") + (path ? path : "/usr/bin:/bin"),
                                       "HOME=/tmp", "TERM=xterm", "LANG=C.UTF-8"};
  // A sanitizer build's child reports under the same rules as the tests.
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name))
      environment.push_back(std::string(name) + "=" + value);
  }
  return environment;
}

// Each character adds six bits, and a byte is taken off the top once eight are waiting. For
// "TWE=", 19 and 22 make 1238 in 12 bits; shifted right by 4 that is 77, 'M'. Then 4 brings the
// count to 10, and a shift by 2 leaves 97, 'a', in the low byte. Old bits may run off the top of
// the unsigned value, since at most 12 are still needed.
std::string decodeBase64(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const int v = value(c);
    if (v < 0) return {};
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

std::vector<std::string> osc52Payloads(std::string_view screen) {
  std::vector<std::string> payloads;
  constexpr std::string_view start = "\x1b]52;c;";
  for (std::size_t at = screen.find(start); at != std::string_view::npos;
       at = screen.find(start, at + 1)) {
    const std::size_t from = at + start.size();
    const std::size_t end = screen.find('\x07', from);
    // A sequence without its closing BEL was cut short and is left out, while a malformed payload
    // still counts, as an empty entry.
    if (end == std::string_view::npos) break;
    payloads.push_back(decodeBase64(screen.substr(from, end - from)));
  }
  return payloads;
}

CommandResult runCommand(const std::vector<std::string>& argv, std::string_view input,
                         std::chrono::milliseconds timeout) {
  int in[2], out[2];
  // Close-on-exec keeps the command from holding the write end of its own stdin, which would hide
  // the end of input from it. The copies dup2 makes do not carry the flag.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return {-1, {}};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // Input is fed from a second thread because a command may fill its output pipe before reading
  // all its input, and one thread doing both in turn would deadlock.
  std::thread writer([fd = in[1], input] {
    std::string_view rest = input;
    ::signal(SIGPIPE, SIG_IGN);
    while (!rest.empty()) {
      const ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
  });
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{out[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  // A command that closed its output but goes on (or stopped reading its
  // input) is given the rest of the time, then killed: the writer waits on it.
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The writer reads through a view of the caller's input, so it must end before this function
  // returns.
  writer.join();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// A run of spaces and line breaks becomes one space: "a \r\nb" gives "a b".
std::string flattenScreen(std::string_view screen) {
  std::string flat;
  for (char c : screen) {
    if (c == '\r') continue;
    if (c == '\n') c = ' ';
    if (c == ' ' && !flat.empty() && flat.back() == ' ') continue;
    flat += c;
  }
  return flat;
}

std::string testEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
