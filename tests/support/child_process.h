#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// The built program, run as a user runs it: in a pseudo-terminal that is its
// controlling terminal, with a controlled environment.
class PtyChild {
 public:
  // environment: the child's whole environment, NAME=value entries.
  PtyChild(const std::string& program, const std::vector<std::string>& environment,
           unsigned short columns = 200, const std::vector<std::string>& arguments = {});
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Reads until the screen holds text (from that offset on) or the timeout passes.
  bool waitFor(std::string_view text, std::chrono::milliseconds timeout, std::size_t from = 0);
  void send(std::string_view bytes);
  // Closes the terminal's master side, as when the terminal window is closed.
  void hangUp();
  // Reads until the child has exited; returns its exit status (-1: killed or timed out).
  int finish(std::chrono::milliseconds timeout);
  // Waits for the child's exit without reading the terminal, as a terminal
  // that has stalled; finish then reads what is left and gives the status.
  bool exitsUnread(std::chrono::milliseconds timeout);
  // After finish: the signal that ended the child, or 0.
  int endingSignal() const { return endingSignal_; }
  void signal(int number);
  pid_t pid() const { return pid_; }
  // The terminal's mode as the child left it or set it.
  termios mode() const;

  const std::string& screen() const { return screen_; }
  double secondsSinceStart() const;

 private:
  bool readSome(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int master_ = -1;
  int endingSignal_ = 0;
  int waitStatus_ = 0;
  std::string screen_;
  std::chrono::steady_clock::time_point started_;
};

// The test's own environment variable, empty when unset: what a harness
// exported for the session.
std::string testEnvironment(const char* name);

// A minimal environment for the program: PATH and HOME, no display.
std::vector<std::string> baseEnvironment();

// The screen's words with line breaks and carriage returns taken out, to
// find whole sentences however the terminal wrapped them.
std::string flattenScreen(std::string_view screen);

// Base64 decoding for reading OSC 52 back; empty on malformed input.
std::string decodeBase64(std::string_view text);

// Every OSC 52 clipboard payload in the screen output, decoded.
std::vector<std::string> osc52Payloads(std::string_view screen);

// Runs a command (no shell) with the given stdin, returns exit status and stdout.
struct CommandResult {
  int status;
  std::string output;
};
CommandResult runCommand(const std::vector<std::string>& argv, std::string_view input = "",
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));
