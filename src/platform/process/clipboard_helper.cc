#include "platform/process/clipboard_helper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

extern char** environ;

namespace {

// The helper takes the text and forks into the background once it owns the
// selection: both within this, counted from its start, or it is given up.
constexpr auto kHelperStartBudget = std::chrono::seconds(2);

using Deadline = std::chrono::steady_clock::time_point;

int millisecondsUntil(Deadline deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

enum class Written { all, refused, late };

// fd does not block: a helper that never reads holds us only until the
// deadline. A helper that dies early must not kill us with SIGPIPE.
Written writeAllBy(int fd, std::string_view bytes, Deadline deadline) {
  sigset_t pipeOnly, previous;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  Written result = Written::all;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) {
      result = Written::refused;
      break;
    }
    const int wait = millisecondsUntil(deadline);
    if (wait == 0) {
      result = Written::late;
      break;
    }
    pollfd writable{fd, POLLOUT, 0};
    ::poll(&writable, 1, wait);
  }
  if (result == Written::refused) {
    const timespec noWait{0, 0};
    sigtimedwait(&pipeOnly, nullptr, &noWait);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

// Nothing when the helper's foreground part exited 0, else what went wrong.
std::optional<HelperFailure> awaitExit(pid_t pid, Deadline deadline) {
  using Kind = HelperFailure::Kind;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
      if (WIFEXITED(status)) return HelperFailure{Kind::failed, WEXITSTATUS(status)};
      return HelperFailure{Kind::killed};
    }
    if (done < 0 && errno != EINTR) return HelperFailure{Kind::unwaitable};
    if (std::chrono::steady_clock::now() >= deadline) return HelperFailure{Kind::noAnswer};
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

std::vector<std::string> x11ClipboardCommand() {
  return {"xclip", "-selection", "clipboard", "-target", "UTF8_STRING", "-in"};
}

std::vector<std::string> waylandClipboardCommand() {
  return {"wl-copy", "--type", "text/plain;charset=utf-8"};
}

bool spawnClipboardHelper(const std::vector<std::string>& command, std::string_view text,
                          HelperFailure* why) {
  using Kind = HelperFailure::Kind;
  const auto fail = [why](HelperFailure failure) {
    if (why) *why = failure;
    return false;
  };
  int input[2];
  if (::pipe2(input, O_CLOEXEC) != 0) return fail({Kind::systemError, errno});

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, "/");

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigfillset(&defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  const Deadline deadline = std::chrono::steady_clock::now() + kHelperStartBudget;
  ::close(input[0]);
  if (spawned != 0) {
    ::close(input[1]);
    return fail(spawned == ENOENT ? HelperFailure{Kind::notFound}
                                  : HelperFailure{Kind::systemError, spawned});
  }
  ::fcntl(input[1], F_SETFL, O_NONBLOCK);
  const Written written = writeAllBy(input[1], text, deadline);
  if (written == Written::late) {
    // The end of its input would hand it the part it has: it goes first,
    // with anything it started, so the clipboard keeps what it held.
    ::kill(-pid, SIGKILL);
    ::close(input[1]);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return fail({Kind::noAnswer});
  }
  ::close(input[1]);
  if (const auto exited = awaitExit(pid, deadline)) return fail(*exited);
  if (written == Written::refused) return fail({Kind::tookPart});
  return true;
}
