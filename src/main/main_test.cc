// The built program end to end, in a pseudo-terminal, against a real server
// on the brand's port.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/json/value.h"
#include "support/brand_service.h"
#include "support/child_process.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Looked for in the flattened text, because the terminal wraps the sentence. The formats and the 1
// of 4 have to agree with the kProgramHealth reply, and the version is the one set at build time.
constexpr const char* kReady =
    "Version " STATUS_CHECK_VERSION
    " is ready. Formats: pdf, docx. Sessions in use: 1 of 4. Documents stay on this computer.";
constexpr const char* kNotResponding =
    "Version " STATUS_CHECK_VERSION
    " is installed, but the local service is not responding. Run the installer again to repair "
    "it. Documents are not sent anywhere.";

// What remains of a run once the program has exited, so a test can check the status, the whole
// output and the duration together.
struct ProgramRun {
  int status;
  std::string screen;  // as wrapped on the terminal
  double seconds;

  // For whole sentences, which the terminal may break anywhere; escape sequences are searched for
  // in the raw screen instead.
  std::string text() const { return flattenScreen(screen); }
};

// Waits for the last key hint before it sends the keys, so they reach a dialog that is already
// drawn. A missing hint is only recorded: the keys are still sent and the exit awaited, so the
// caller gets a result either way.
ProgramRun runProgram(std::string_view keys, const std::string& program = STATUS_CHECK_EXECUTABLE) {
  PtyChild child(program, baseEnvironment());
  EXPECT_TRUE(child.waitFor("[Esc/2]", seconds(10))) << child.screen();
  child.send(keys);
  const int status = child.finish(seconds(10));
  return {status, child.screen(), child.secondsSinceStart()};
}

}  // namespace

TEST(Program, ReadyDialogCopiesTheReportOnEnter) {
  auto service = serviceOnBrandPort(respondWith(200, kProgramHealth));
  ASSERT_TRUE(service);
  const ProgramRun run = runProgram("\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.screen.find("Velmarine Local"), std::string::npos) << run.screen;
  EXPECT_NE(run.text().find(kReady), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("Copy diagnostics"), std::string::npos);
  const auto payloads = osc52Payloads(run.screen);
  ASSERT_EQ(payloads.size(), 1u) << run.screen;
  // Compared byte for byte, which fixes the alphabetical key order, the two-space indent and the
  // lack of a final newline as well as the values.
  const std::string expected =
      "{\n"
      "  \"activeSessions\": 1,\n"
      "  \"application\": \"com.velmarine.local\",\n"
      "  \"applicationVersion\": \"" STATUS_CHECK_VERSION
      "\",\n"
      "  \"formats\": [\n"
      "    \"pdf\",\n"
      "    \"docx\"\n"
      "  ],\n"
      "  \"maxSessions\": 4,\n"
      "  \"network\": \"loopback-only\",\n"
      "  \"protocol\": 3,\n"
      "  \"serviceReachable\": true,\n"
      "  \"serviceVersion\": \"3.1.0\"\n"
      "}";
  EXPECT_EQ(payloads[0], expected);
  EXPECT_NE(run.text().find("The diagnostics report was handed to the terminal's clipboard"),
            std::string::npos)
      << run.screen;
}

TEST(Program, SecondButtonCopiesNothing) {
  auto service = serviceOnBrandPort(respondWith(200, kProgramHealth));
  ASSERT_TRUE(service);
  // A lone Escape byte is also how the sequences of arrow and function keys begin, so the dialog
  // has to accept it with nothing after it.
  for (const char* keys : {"2", "\x1b", "q"}) {
    const ProgramRun run = runProgram(keys);
    EXPECT_EQ(run.status, 0) << keys;
    EXPECT_NE(run.text().find(kReady), std::string::npos) << run.screen;
    EXPECT_TRUE(osc52Payloads(run.screen).empty()) << keys;
    // The notice after a copy names the clipboard, so the word must be missing from the whole
    // screen when nothing was copied.
    EXPECT_EQ(run.screen.find("clipboard"), std::string::npos) << keys;
  }
}

TEST(Program, ServiceDownShowsNotRespondingAtOnce) {
  const auto nothing = nothingOnBrandPort();
  ASSERT_TRUE(nothing);
  const ProgramRun run = runProgram("1");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.text().find(kNotResponding), std::string::npos) << run.screen;
  // Refused at once: the request's 2-second limit never comes into it.
  EXPECT_LT(run.seconds, 2.0);
  // The report can be copied while the service is down as well; its serviceReachable field then
  // carries the failure.
  const auto payloads = osc52Payloads(run.screen);
  ASSERT_EQ(payloads.size(), 1u);
  const auto report = JsonValue::parse(payloads[0]);
  EXPECT_EQ(report["serviceReachable"], false);
  EXPECT_EQ(report["network"], "loopback-only");
}

TEST(Program, HostileTextsReachTheTerminalHarmlessly) {
  auto service = serviceOnBrandPort(
      respondWith(200, R"({"formats":["\u001b]52;c;aGFjaw==\u0007","\u001b[2J"]})"));
  ASSERT_TRUE(service);
  const ProgramRun run = runProgram("2");
  EXPECT_EQ(run.status, 0);
  // Control characters are shown as visible symbols, ␛ for escape and ␇ for bell, rather than
  // dropped.
  EXPECT_NE(run.text().find("Formats: ␛]52;c;aGFjaw==␇, ␛[2J."), std::string::npos) << run.screen;
  EXPECT_TRUE(osc52Payloads(run.screen).empty());
  EXPECT_EQ(run.screen.find("\x1b[2J"), std::string::npos);
}

TEST(Program, EndOfInputChoosesClose) {
  PtyChild child(STATUS_CHECK_EXECUTABLE, baseEnvironment());
  ASSERT_TRUE(child.waitFor("[Esc/2]", seconds(10)));
  // Ctrl-D. In single-key mode the terminal passes this byte on instead of signalling an end of
  // input, so the program itself has to take it as one.
  child.send("\x04");
  EXPECT_EQ(child.finish(seconds(10)), 0);
  EXPECT_TRUE(osc52Payloads(child.screen()).empty());
}

TEST(Program, FindsItsBundleThroughASymlink) {
  // The link lies outside the bundle, so the version in kNotResponding can be found only by
  // following the link to the real executable.
  const auto link = std::filesystem::temp_directory_path() / "status-check-link";
  // A link left by an interrupted run would make create_symlink throw.
  std::filesystem::remove(link);
  std::filesystem::create_symlink(STATUS_CHECK_EXECUTABLE, link);
  const auto nothing = nothingOnBrandPort();
  const ProgramRun run = runProgram("2", link.string());
  std::filesystem::remove(link);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.text().find(kNotResponding), std::string::npos) << run.screen;
}

TEST(Program, ExecutableOutsideABundleSaysUnknown) {
  // A real copy, unlike the symlink above, leads back to no bundle, so the version lookup yields
  // nothing and the run falls back to "unknown".
  const auto copy = std::filesystem::temp_directory_path() / "status-check-loose";
  std::filesystem::copy_file(STATUS_CHECK_EXECUTABLE, copy,
                             std::filesystem::copy_options::overwrite_existing);
  const auto nothing = nothingOnBrandPort();
  const ProgramRun run = runProgram("2", copy.string());
  std::filesystem::remove(copy);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.text().find("Version unknown is installed"), std::string::npos) << run.screen;
}

// Whatever the standard streams are, the run reaches its dialog and ends 0.
TEST(Program, AnyStandardStreamsEndWithStatusZero) {
  // Where input is awaited, the answer comes after 1.5 seconds, so a run that ends sooner never
  // read it. In the first row `true` exits at once and leaves stdout a pipe without a reader.
  const struct {
    const char* row;
    const char* redirection;  // applied to the program by bash
    bool waitsForInput;       // the dialog was reached and read its input
    const char* output;       // what must reach the captured stdout
  } cases[] = {
      {"stdout into a closed pipe", "< <(sleep 1.5; echo 2) | true", true, ""},
      {"stdout closed", "< <(sleep 1.5; echo 2) >&-", true, ""},
      {"stdout and stderr on a full disk", "< <(sleep 1.5; echo 1) >/dev/full 2>/dev/full", true,
       ""},
      {"every stream closed", "<&- >&- 2>&-", false, ""},
      {"stdin closed", "<&-", false, "[Esc/2]"},
      {"stdin at end, Copy with no terminal", "< <(echo 1) 2>&1", false,
       "could not be left on the clipboard (no terminal to hand it to)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{"env", "-i"};
    for (const std::string& entry : baseEnvironment()) argv.push_back(entry);
    // setsid gives the program a session of its own, without a controlling terminal to turn to,
    // and -w waits for it and passes its status on. PIPESTATUS[0] is read because in the row with
    // a pipe $? would be the status of `true`. The redirections apply to the program alone, so the
    // closing echo still reaches the captured output.
    const std::string script = std::string(R"sh(
        start=$(date +%s%N)
        setsid -w "$1" )sh") + c.redirection +
                               R"sh(
        status=${PIPESTATUS[0]}
        echo "status=$status ms=$(( ($(date +%s%N) - start) / 1000000 ))")sh";
    // After -c and the script, bash takes "_" as $0 and the executable as $1.
    for (const char* word : {"bash", "-c", script.c_str(), "_", STATUS_CHECK_EXECUTABLE}) {
      argv.emplace_back(word);
    }
    const CommandResult result = runCommand(argv, "", seconds(10));
    const std::string& out = result.output;
    EXPECT_NE(out.find("status=0 "), std::string::npos) << c.row << ": " << out;
    // Searched from the end, since the script's own line comes after whatever the program wrote.
    const auto at = out.rfind("ms=");
    ASSERT_NE(at, std::string::npos) << c.row;
    const int ms = std::stoi(out.substr(at + 3));
    if (c.waitsForInput) {
      // 100 ms below the 1.5 seconds of the sleep, to leave room for timing differences.
      EXPECT_GE(ms, 1400) << c.row << ": ended before its dialog read the answer";
    }
    EXPECT_LT(ms, 5000) << c.row;
    EXPECT_NE(out.find(c.output), std::string::npos) << c.row << ": " << out;
  }
}

TEST(Program, HungUpTerminalEndsWithStatusZero) {
  PtyChild child(STATUS_CHECK_EXECUTABLE, baseEnvironment());
  ASSERT_TRUE(child.waitFor("[Esc/2]", seconds(10))) << child.screen();
  child.hangUp();
  EXPECT_EQ(child.finish(seconds(10)), 0);
}

// A signal at any moment: the ones that end a run as Close would, and those
// whose default ends the process, which first give the terminal back.
TEST(Program, SignalsEndTheRunWithTheTerminalRestored) {
  const struct {
    const char* row;
    int signal;
    bool atDialog;     // else while the probe waits for a silent service
    int endingSignal;  // 0: the run ends with status 0
  } cases[] = {
      {"SIGTERM at the dialog", SIGTERM, true, 0},
      {"SIGINT at the dialog", SIGINT, true, 0},
      {"SIGTERM during the probe", SIGTERM, false, 0},
      {"SIGINT during the probe", SIGINT, false, 0},
      {"SIGQUIT at the dialog (its core dump)", SIGQUIT, true, SIGQUIT},
      {"SIGUSR1 at the dialog", SIGUSR1, true, SIGUSR1},
      {"SIGALRM at the dialog", SIGALRM, true, SIGALRM},
      {"a real-time signal at the dialog", SIGRTMIN + 2, true, SIGRTMIN + 2},
  };
  // The silence of 5 seconds outlasts the request's 2-second limit: a signal during the probe
  // finds it still waiting, while the dialog rows get their dialog once the request has given up.
  auto service = serviceOnBrandPort([](int, TestHttpServer& server) { server.pause(seconds(5)); });
  ASSERT_TRUE(service);
  // No core file is left behind; the signal's action is the same.
  rlimit core{};
  ::getrlimit(RLIMIT_CORE, &core);
  // The child inherits this limit. Only the soft value drops, because an unprivileged process
  // could not raise a lowered hard limit again when the old values are put back.
  const rlimit noCore{0, core.rlim_max};
  ::setrlimit(RLIMIT_CORE, &noCore);
  for (const auto& c : cases) {
    // The server is shared by all rows, so a new probe shows as a rise over the count taken before
    // the program starts.
    const int connections = service->connections();
    PtyChild child(STATUS_CHECK_EXECUTABLE, baseEnvironment());
    if (c.atDialog) {
      ASSERT_TRUE(child.waitFor("[Esc/2]", seconds(10))) << c.row << ": " << child.screen();
    } else {
      const auto deadline = std::chrono::steady_clock::now() + seconds(10);
      while (service->connections() == connections && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(2));
      }
      ASSERT_GT(service->connections(), connections) << c.row;
    }
    // Marks what was on the screen before the signal, so that the check below sees only what the
    // program wrote because of it.
    const std::size_t shown = child.screen().size();
    const auto sent = std::chrono::steady_clock::now();
    child.signal(c.signal);
    const int status = child.finish(seconds(10));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    if (c.endingSignal == 0) {
      EXPECT_EQ(status, 0) << c.row;
    } else {
      EXPECT_EQ(child.endingSignal(), c.endingSignal) << c.row;
    }
    // For the probe rows this also shows that the signal cut the wait short, as the silent request
    // could otherwise last up to 2 seconds.
    EXPECT_LT(seconds, 1.0) << c.row;
    const std::string after = child.screen().substr(shown);
    // A dialog ended as by Close finishes its line with one line break. During the probe there is
    // no dialog line to finish, and a run that dies of its signal adds no text.
    EXPECT_EQ(after, c.atDialog && c.endingSignal == 0 ? "\r\n" : "")
        << c.row << ": " << child.screen();
    EXPECT_TRUE(osc52Payloads(child.screen()).empty()) << c.row;
    // Read after the program is gone, so these are the settings the next user of the terminal
    // would get.
    const termios mode = child.mode();
    EXPECT_TRUE(mode.c_lflag & ICANON) << c.row << ": the terminal is left in single keys";
    EXPECT_TRUE(mode.c_lflag & ECHO) << c.row << ": the terminal is left without echo";
  }
  ::setrlimit(RLIMIT_CORE, &core);
}

// Ctrl-Z at the dialog, from an interactive bash: the shell gets its
// terminal back as it was, and after `fg` the dialog takes single keys again
// and shows its keys once more.
TEST(Program, StoppedAndContinuedTheDialogTakesKeysAgain) {
  auto environment = baseEnvironment();
  // A known prompt to wait for; --norc and --noprofile keep startup files from replacing it.
  environment.push_back("PS1=$ ");
  PtyChild shell("bash", environment, 200, {"--norc", "--noprofile", "-i"});
  ASSERT_TRUE(shell.waitFor("$ ", seconds(10))) << shell.screen();
  shell.send(std::string("'") + STATUS_CHECK_EXECUTABLE + "'\n");
  ASSERT_TRUE(shell.waitFor("[Esc/2]", seconds(10))) << shell.screen();
  shell.send("\x1a");
  ASSERT_TRUE(shell.waitFor("Stopped", seconds(10))) << shell.screen();
  // The format is split so that "mode=" appears only in the output and not in the echoed command,
  // which the wait below would otherwise match. grep -x keeps just the two whole words, with a
  // leading minus if the setting is off: a terminal left in single keys would give "mode=-icanon".
  shell.send(
      "printf '%s=%s.\\n' mode \"$(stty -a | tr ' ' '\\n' | grep -xE -- '-?(icanon|echo)')\"\n");
  ASSERT_TRUE(shell.waitFor("mode=", seconds(10))) << shell.screen();
  // The line's own end: the dialog's text above ends in ".\r\n" too.
  ASSERT_TRUE(shell.waitFor(".\r\n", seconds(10), shell.screen().rfind("mode="))) << shell.screen();
  EXPECT_NE(shell.screen().find("mode=icanon\r\necho.\r\n"), std::string::npos)
      << "the shell's terminal as it was: " << shell.screen();
  // The hints are on the screen already from the first showing, so the search for the second
  // starts here.
  const std::size_t beforeFg = shell.screen().size();
  shell.send("fg\n");
  const std::string hints = "[Enter/1] Copy diagnostics\x1b[0m    [Esc/2] Close";
  EXPECT_TRUE(shell.waitFor(hints, seconds(10), beforeFg))
      << "the keys shown again: " << shell.screen().substr(beforeFg);
  // Waits for the single-key mode, as a user waits for the keys to show.
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while ((shell.mode().c_lflag & ICANON) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(2));
  }
  const std::size_t beforeKey = shell.screen().size();
  // Sent without a newline, so only a dialog reading single keys can take it. Otherwise it would
  // stay in the line buffer and run into the next command as "2echo", which the last check looks
  // for.
  shell.send("2");
  shell.send("echo status=$?.\n");
  ASSERT_TRUE(shell.waitFor("status=", seconds(10))) << shell.screen();
  shell.send("exit\n");
  shell.finish(seconds(10));
  const std::string rest = shell.screen().substr(beforeKey);
  // The typed command reads "status=$?.", so "status=0." can come only from bash's answer, which
  // gives the status that fg passed on from the program.
  EXPECT_NE(rest.find("status=0."), std::string::npos) << rest;
  EXPECT_EQ(rest.find("2echo"), std::string::npos) << "the key was echoed, not taken: " << rest;
}

// Ctrl-Z, `bg`, then `kill %1` from an interactive bash: the run in the
// background ends with status 0 rather than stopping for the terminal, and
// leaves the shell's terminal as the stop gave it back.
TEST(Program, SigtermEndsARunInTheBackground) {
  auto environment = baseEnvironment();
  environment.push_back("PS1=$ ");
  PtyChild shell("bash", environment, 200, {"--norc", "--noprofile", "-i"});
  ASSERT_TRUE(shell.waitFor("$ ", seconds(10))) << shell.screen();
  shell.send(std::string("'") + STATUS_CHECK_EXECUTABLE + "'\n");
  ASSERT_TRUE(shell.waitFor("[Esc/2]", seconds(10))) << shell.screen();
  shell.send("\x1a");
  ASSERT_TRUE(shell.waitFor("Stopped", seconds(10))) << shell.screen();
  std::size_t from = shell.screen().size();
  shell.send("bg\n");
  ASSERT_TRUE(shell.waitFor("&\r\n", seconds(10), from)) << shell.screen();
  // Running again, it reads the terminal and so stops for input, as the
  // shell says before a prompt; `kill` then continues it too.
  bool stoppedForInput = false;
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while (!stoppedForInput && std::chrono::steady_clock::now() < deadline) {
    shell.send("\n");
    stoppedForInput = shell.waitFor("Stopped", milliseconds(200), from);
  }
  ASSERT_TRUE(stoppedForInput) << shell.screen().substr(from);
  from = shell.screen().size();
  shell.send("echo job=$(jobs -p %1)\n");
  std::string job;
  while (job.empty() && shell.waitFor("\r\n", seconds(10), shell.screen().size())) {
    // The pid as printed, not as typed.
    const std::string& screen = shell.screen();
    const auto typed = screen.find("job=", from);
    const auto printed = typed == std::string::npos ? typed : screen.find("job=", typed + 1);
    if (printed != std::string::npos && screen.find('\r', printed) != std::string::npos) {
      job = screen.substr(printed + 4, screen.find('\r', printed) - printed - 4);
    }
  }
  ASSERT_FALSE(job.empty()) << shell.screen().substr(from);
  from = shell.screen().size();
  shell.send("kill %1\n");
  // How the run ended: the shell says "Done" for status 0 ("Exit N",
  // "Terminated" else) before a prompt once it has reaped it; until then the
  // kernel holds the status (its `wait` would answer from the stop it knew).
  const auto ended = [&]() -> std::string {
    const std::string after = shell.screen().substr(from);
    for (const char* word : {"Done", "Exit", "Terminated"}) {
      if (after.find(word) != std::string::npos) return word;
    }
    std::string stat;
    std::getline(std::ifstream("/proc/" + job + "/stat"), stat);
    std::istringstream fields(stat.substr(std::min(stat.size(), stat.rfind(')') + 2)));
    const std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
    // From the state, the third field on: the 52nd is the status as wait
    // gives it.
    if (field.size() > 49 && field[0] == "Z") return field[49] == "0" ? "Done" : "Exit";
    return "";
  };
  const auto ends = std::chrono::steady_clock::now() + seconds(10);
  std::string end;
  while ((end = ended()).empty() && std::chrono::steady_clock::now() < ends) {
    shell.waitFor("\r\n", milliseconds(200), shell.screen().size());
    shell.send("\n");
  }
  EXPECT_EQ(end, "Done") << "status 0: " << shell.screen().substr(from);
  from = shell.screen().size();
  shell.send(
      "printf '%s=%s.\\n' mode \"$(stty -a | tr ' ' '\\n' | grep -xE -- '-?(icanon|echo)')\"\n");
  ASSERT_TRUE(shell.waitFor("\rmode=", seconds(10), from)) << shell.screen().substr(from);
  ASSERT_TRUE(shell.waitFor(".\r\n", seconds(10), shell.screen().rfind("mode=")))
      << shell.screen().substr(from);
  EXPECT_NE(shell.screen().find("mode=icanon\r\necho.\r\n", from), std::string::npos)
      << "the shell's terminal as it was: " << shell.screen().substr(from);
  shell.send("exit\n");
  shell.finish(seconds(10));
}

namespace {

// True once the program waits, asleep, for the terminal to take more of
// its output.
bool waitsForTheTerminal(pid_t pid, std::chrono::milliseconds timeout) {
  const std::string syscall = "/proc/" + std::to_string(pid) + "/syscall";
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string number;
    std::ifstream(syscall) >> number;
    if (number == std::to_string(SYS_write) || number == std::to_string(SYS_ppoll)) return true;
    std::this_thread::sleep_for(milliseconds(2));
  }
  return false;
}

}  // namespace

// SIGTERM after Copy while a terminal that has stopped reading (a paused
// window, a stalled connection) holds the clipboard sequence back: a
// terminal that reads again gets all of it; one that does not gets none,
// what it took already being cancelled, so its clipboard keeps what it held.
TEST(Program, SigtermDuringTheClipboardSequenceLeavesNoPart) {
  std::string body = R"({"version":"3.1.0","protocol":3,"formats":[)";
  for (int i = 0; i < 20000; ++i) body += (i ? ",\"" : "\"") + std::to_string(1000000 + i) + "\"";
  body += "]}";
  auto service = serviceOnBrandPort(respondWith(200, body));
  ASSERT_TRUE(service);
  const ProgramRun copied = runProgram("\r");
  const auto reports = osc52Payloads(copied.screen);
  ASSERT_EQ(reports.size(), 1u);
  const std::string& report = reports[0];
  ASSERT_GT(report.size(), std::size_t{256} << 10) << "more than the terminal's buffers hold";
  const struct {
    const char* row;
    bool readsAgain;
  } cases[] = {{"the terminal reads again", true}, {"the terminal never reads again", false}};
  for (const auto& c : cases) {
    PtyChild child(STATUS_CHECK_EXECUTABLE, baseEnvironment());
    ASSERT_TRUE(child.waitFor("[Esc/2]", seconds(10))) << c.row;
    const std::size_t shown = child.screen().size();
    child.send("\r");
    ASSERT_TRUE(waitsForTheTerminal(child.pid(), seconds(10))) << c.row;
    const auto sent = std::chrono::steady_clock::now();
    child.signal(SIGTERM);
    if (!c.readsAgain) {
      ASSERT_TRUE(child.exitsUnread(seconds(10))) << c.row;
      const double waited =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
      EXPECT_LT(waited, 4.0) << c.row << ": the wait after a signal is bounded";
    }
    EXPECT_EQ(child.finish(seconds(10)), 0) << c.row;
    const std::string after = child.screen().substr(shown);
    const auto payloads = osc52Payloads(after);
    if (c.readsAgain) {
      EXPECT_EQ(payloads.size(), 1u) << c.row;
      for (const std::string& payload : payloads) {
        EXPECT_TRUE(payload == report)
            << c.row << ": " << payload.size() << " of " << report.size() << " bytes";
      }
    } else {
      EXPECT_TRUE(payloads.empty()) << c.row;
    }
    // As a terminal reads it: a sequence begun is ended (BEL) or cancelled
    // (CAN), never left open for what the shell writes next.
    const auto begun = after.rfind("\x1b]52;");
    if (begun != std::string::npos) {
      EXPECT_NE(after.find_first_of("\x07\x18", begun), std::string::npos)
          << c.row << ": the sequence is left open, " << after.size() - begun << " bytes";
    }
  }
}
