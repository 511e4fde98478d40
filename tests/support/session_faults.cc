#include "support/session_faults.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string_view>
#include <thread>

#include "support/brand_service.h"
#include "support/child_process.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::string_view kBefore = "kept from before";

struct Outcome {
  int status;
  double seconds;      // from the fault to the exit
  std::string output;  // standard error (nothing else is written)
};

// The program run until the moment, then the fault.
Outcome runWithFault(const FaultSession& session, bool atDialog, const TestHttpServer& service,
                     const std::function<void(PtyChild&)>& fault) {
  const int connections = service.connections();
  const auto dialogMapped = session.watchForDialog();
  PtyChild program(session.executable, session.environment);
  if (atDialog) {
    EXPECT_TRUE(dialogMapped()) << program.screen();
  } else {
    const auto deadline = std::chrono::steady_clock::now() + seconds(10);
    while (service.connections() == connections && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(2));
    }
    EXPECT_GT(service.connections(), connections) << "the probe never asked";
  }
  const auto at = std::chrono::steady_clock::now();
  fault(program);
  const int status = program.finish(seconds(10));
  return {status, std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count(),
          program.screen()};
}

}  // namespace

void expectSignalsEndTheRunAsClose(const FaultSession& session) {
  const struct {
    const char* row;
    int signal;
    bool atDialog;  // else during the probe
  } cases[] = {
      {"SIGTERM at the dialog", SIGTERM, true},
      {"SIGINT at the dialog", SIGINT, true},
      {"SIGTERM during the probe", SIGTERM, false},
      {"SIGINT during the probe", SIGINT, false},
  };
  // Accepts and never answers: the probe waits its whole limit.
  auto service = serviceOnBrandPort([](int, TestHttpServer& server) { server.pause(seconds(5)); });
  ASSERT_TRUE(service);
  for (const auto& c : cases) {
    session.setClipboard(kBefore);
    const Outcome outcome = runWithFault(session, c.atDialog, *service,
                                         [&](PtyChild& program) { program.signal(c.signal); });
    EXPECT_EQ(outcome.status, 0) << c.row;
    EXPECT_LT(outcome.seconds, 1.0) << c.row;
    EXPECT_EQ(outcome.output, "") << c.row;
    for (const auto& [reader, clipboard] : session.clipboards) {
      EXPECT_EQ(clipboard(), kBefore) << c.row << ", read by " << reader;
    }
  }
}

void expectTooFewDescriptorsEndWell(const FaultSession& session) {
  const auto limited = [&](const char* ulimit) {
    return std::make_unique<PtyChild>(
        "bash", session.environment, 200,
        std::vector<std::string>{"-c", std::string(ulimit) + R"( && exec "$0")",
                                 session.executable});
  };
  {
    const auto dialogMapped = session.watchForDialog();
    const auto program = limited("ulimit -Sn 8");
    ASSERT_TRUE(dialogMapped()) << "soft limit: " << program->screen();
    program->signal(SIGTERM);
    EXPECT_EQ(program->finish(seconds(10)), 0) << "soft limit";
    EXPECT_EQ(program->screen(), "") << "soft limit";
  }
  // Far below what the toolkits need either way. A sanitizer's runtime needs
  // two descriptors to spare: it checks the memory it reads through a pipe,
  // and without one reports every object whose type it checks as invalid.
  const bool sanitized = !std::string_view(STATUS_CHECK_SANITIZE).empty();
  const auto program = limited(sanitized ? "ulimit -n 12" : "ulimit -n 8");
  ASSERT_TRUE(program->waitFor("[Esc/2]", seconds(10))) << "hard limit: " << program->screen();
  program->send("2");
  EXPECT_EQ(program->finish(seconds(10)), 0) << "hard limit";
  EXPECT_EQ(program->screen().rfind("Velmarine Local: fewer than 34 files can be opened, too few "
                                    "for the desktop dialog; showing it here instead\r\n\r\n",
                                    0),
            0u)
      << "hard limit: one line, then the terminal's dialog: " << program->screen();
}

void expectTheDisplayClosingEndsTheRun(const FaultSession& session, pid_t server, bool atDialog) {
  const char* row =
      atDialog ? "the display closing at the dialog" : "the display closing during the probe";
  ASSERT_GT(server, 0) << row << ": no display server named";
  auto service =
      atDialog ? serviceOnBrandPort(respondWith(200, kProgramHealth))
               : serviceOnBrandPort([](int, TestHttpServer& silent) { silent.pause(seconds(5)); });
  ASSERT_TRUE(service);
  const Outcome outcome =
      runWithFault(session, atDialog, *service, [server](PtyChild&) { ::kill(server, SIGKILL); });
  EXPECT_EQ(outcome.status, 0) << row;
  EXPECT_LT(outcome.seconds, 1.0) << row;
  EXPECT_EQ(outcome.output,
            "Velmarine Local: the display closed before the dialog was answered\r\n")
      << row;
}

pid_t displayServer() {
  const std::string pid = testEnvironment("DISPLAY_SERVER_PID");
  return pid.empty() ? -1 : static_cast<pid_t>(std::stol(pid));
}
