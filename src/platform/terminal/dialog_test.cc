/*
 * Runs runTerminalDialog on real descriptors and compares the button it returns with the one
 * expected. overPipes hands it a whole scripted input that then ends, while overTerminal gives it
 * a pseudo-terminal and types from a second thread, since the dialog blocks the calling one. Only
 * the pipe helper keeps the output; the terminal one sends it to /dev/null.
 */
#include "platform/terminal/dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "presentation/catalogue.h"

namespace {

// The body holds two real escape bytes, so the output test can tell raw controls from visible
// symbols.
const DialogContents kContents{
    "Velmarine Local", "Formats: \x1b[31mred\x1b[0m.", "shown only in a window", "Copy diagnostics",
    "Close",           "read only in a window"};
const PlatformTexts& kTexts = catalogue(false).platform;

struct Outcome {
  DialogChoice choice;
  std::string output;
};

// Reads until end of file, which a pipe reports only when its last write end is closed: the caller
// closes its own first, or this would block for good.
std::string drain(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, n);
  return out;
}

// Standard input and output are pipes, as when the program is scripted.
Outcome overPipes(const std::string& input) {
  int in[2], out[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  // All input is written before anything reads it, so it has to fit in the pipe's buffer. Closing
  // the write end then makes end of input follow the last byte, which the rows "1" and "" depend
  // on.
  EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(in[1]);
  const DialogChoice choice = runTerminalDialog(kContents, kTexts, in[0], out[1]);
  ::close(out[1]);
  Outcome outcome{choice, drain(out[0])};
  ::close(in[0]);
  ::close(out[0]);
  return outcome;
}

// Standard input is a terminal: single keys, no Enter needed.
DialogChoice overTerminal(const std::string& keys) {
  int master, slave;
  EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int sink = ::open("/dev/null", O_WRONLY);
  std::thread typist([&] {
    // Type only once the dialog has taken the terminal, as a user would.
    termios mode{};
    // The master side reports the slave's settings, so a cleared ICANON shows that the dialog has
    // left line mode.
    while (::tcgetattr(master, &mode) == 0 && (mode.c_lflag & ICANON)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (char c : keys) {
      ::write(master, &c, 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));  // keys, not a paste
    }
    // Closing the master hangs up the slave, which ends the dialog's wait for a key. The -1 keeps
    // the main thread from closing the descriptor again.
    if (keys.empty()) ::close(master), master = -1;
  });
  const DialogChoice choice = runTerminalDialog(kContents, kTexts, slave, sink);
  // The typist may change master, so it is read only after the join.
  typist.join();
  ::close(slave);
  if (master >= 0) ::close(master);
  ::close(sink);
  return choice;
}

}  // namespace

// "1" without a newline shows that an unfinished last line still counts. "maybe" chooses nothing:
// the next line decides, or the end of input, which means the second button.
TEST(TerminalDialog, LinesChooseAButton) {
  const struct {
    const char* input;
    DialogChoice choice;
  } cases[] = {
      {"\n", DialogChoice::firstButton},         {"1\n", DialogChoice::firstButton},
      {"\r\n", DialogChoice::firstButton},       {"1", DialogChoice::firstButton},
      {"2\n", DialogChoice::secondButton},       {"q\n", DialogChoice::secondButton},
      {"\x1b\n", DialogChoice::secondButton},    {"", DialogChoice::secondButton},
      {"maybe\n1\n", DialogChoice::firstButton}, {"maybe\n", DialogChoice::secondButton},
  };
  for (const auto& c : cases) EXPECT_EQ(overPipes(c.input).choice, c.choice) << c.input;
}

TEST(TerminalDialog, ShowsTheTextsInOrderWithoutRawControls) {
  const std::string output = overPipes("\n").output;
  const auto headline = output.find("Velmarine Local");
  const auto body = output.find("Formats: ␛[31mred␛[0m.");
  const auto first = output.find("Copy diagnostics");
  const auto second = output.find("Close");
  ASSERT_NE(headline, std::string::npos) << output;
  ASSERT_NE(body, std::string::npos) << output;
  ASSERT_NE(first, std::string::npos) << output;
  ASSERT_NE(second, std::string::npos) << output;
  EXPECT_LT(headline, body);
  EXPECT_LT(body, first);
  EXPECT_LT(first, second);
  EXPECT_NE(output.find("[Enter/1] Copy diagnostics"), std::string::npos) << output;
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << "not a terminal: no styling either";
}

// 0x04 is Ctrl-D, which reaches the program as a plain byte once line mode is off.
TEST(TerminalDialog, KeysChooseAButton) {
  const struct {
    const char* keys;
    DialogChoice choice;
  } cases[] = {
      {"\r", DialogChoice::firstButton},    {"1", DialogChoice::firstButton},
      {"2", DialogChoice::secondButton},    {"q", DialogChoice::secondButton},
      {"\x1b", DialogChoice::secondButton}, {"\x04", DialogChoice::secondButton},
      {"x\r", DialogChoice::firstButton},  // other keys are ignored
      {"", DialogChoice::secondButton},    // the terminal went away
  };
  for (const auto& c : cases) EXPECT_EQ(overTerminal(c.keys), c.choice) << c.keys;
}

// An arrow key starts with the same byte as Esc. Were that byte taken alone, the second button
// would come back; the first is returned only if all three bytes are passed over and the later "1"
// decides.
TEST(TerminalDialog, ArrowKeysAreNotEscape) {
  int master, slave;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int sink = ::open("/dev/null", O_WRONLY);
  ASSERT_EQ(::write(master, "\x1b[A", 3), 3);  // one arrow key, as the terminal sends it
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::write(master, "1", 1);
  });
  EXPECT_EQ(runTerminalDialog(kContents, kTexts, slave, sink), DialogChoice::firstButton);
  later.join();
  ::close(master), ::close(slave), ::close(sink);
}
