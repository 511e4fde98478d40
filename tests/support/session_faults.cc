#include "support/session_faults.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string_view>
#include <thread>

#include "platform/desktop/x_atom.h"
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

// PATH with a stand-in for the helper first: it notes that it started, then
// runs script.
struct StandIn {
  std::filesystem::path dir;
  std::filesystem::path started;
  std::vector<std::string> environment;

  StandIn(const FaultSession& session, const std::string& script) {
    char name[] = "/tmp/status-check-helper-XXXXXX";
    dir = ::mkdtemp(name);
    started = dir / "started";
    const auto file = dir / session.helper;
    std::ofstream(file) << "#!/bin/sh\necho $$ > '" << started.string() << "'\n" << script << "\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    environment = session.environment;
    for (std::string& entry : environment) {
      if (entry.starts_with("PATH=")) entry.insert(5, dir.string() + ":");
    }
  }
  ~StandIn() { std::filesystem::remove_all(dir); }

  bool startedWithin(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(started)) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
  }

  // Once the stand-in's process has ended (the helper's foreground part,
  // forked, or killed), nothing of it can still take the clipboard.
  bool goneWithin(std::chrono::milliseconds timeout) const {
    std::string pid;
    std::ifstream(started) >> pid;
    const auto stat = std::filesystem::path("/proc") / pid / "stat";
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      std::string line;
      std::getline(std::ifstream(stat), line);
      const auto state = line.rfind(')');
      if (pid.empty() || line.empty() || (state != std::string::npos && line[state + 2] == 'Z')) {
        return !pid.empty();
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(milliseconds(10));
    }
  }
};

std::string onPath(const std::string& program) {
  const std::string path = testEnvironment("PATH");
  for (std::size_t from = 0; from <= path.size();) {
    const std::size_t end = std::min(path.find(':', from), path.size());
    const auto candidate = std::filesystem::path(path.substr(from, end - from)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    from = end + 1;
  }
  return program;
}

// What the program wrote. Under ThreadSanitizer the runtime's symbolizer,
// run from the program, may say on the same terminal that it cannot read a
// module's file (seen on the runs that wait for a late helper, never with
// symbolizing off): that line is the runtime's, not the program's.
std::string programOutput(const PtyChild& program) {
  std::string output = program.screen();
  if (std::string_view(STATUS_CHECK_SANITIZE).find("thread") == std::string_view::npos) {
    return output;
  }
  constexpr std::string_view symbolizer = "LLVMSymbolizer: error reading file: ";
  for (auto at = output.find(symbolizer); at != std::string::npos; at = output.find(symbolizer)) {
    const auto end = output.find("\r\n", at);
    output.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
  }
  return output;
}

// Whether an X11 clipboard manager (a GTK desktop's settings daemon) owns
// its selection on the session's display, and so keeps an X11 toolkit's
// clipboard once the program has gone.
bool clipboardManagerRuns() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  bool runs = false;
  if (!xcb_connection_has_error(connection)) {
    const xcb_atom_t manager = xAtom(connection, "CLIPBOARD_MANAGER");
    auto* reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, manager), nullptr);
    runs = reply && reply->owner != XCB_NONE;
    std::free(reply);
  }
  xcb_disconnect(connection);
  return runs;
}

// What the clipboard holds, for a row's message: never the report itself.
std::string described(const std::string& held, const std::string& report) {
  if (held == report) return "the whole report";
  if (held == kBefore) return "what it held before";
  return std::to_string(held.size()) + " of the report's " + std::to_string(report.size()) +
         " bytes";
}

// The clipboard once it has settled: two reads in a row that agree. Right
// after a Copy the window managers of mutter's family copy a large
// selection from its owner, and xclip, serving that copy and a reader at
// once on a loaded machine, may hand the reader a part or never answer it;
// what the clipboard holds it goes on holding.
std::string settled(const std::function<std::string()>& read) {
  std::string last = read();
  for (int i = 0; i < 4; ++i) {
    std::string next = read();
    if (next == last) break;
    last = std::move(next);
  }
  return last;
}

}  // namespace

void expectSignalsDuringCopyLeaveNoPart(const FaultSession& session) {
  // Over 1 MiB of report from a body the probe accepts.
  std::string body = R"({"version":"3.1.0","protocol":3,"activeSessions":1,"maxSessions":4,)"
                     R"("formats":[)";
  for (int i = 0; i < 80000; ++i) body += (i ? ",\"" : "\"") + std::to_string(1000000 + i) + "\"";
  body += "]}";
  auto service = serviceOnBrandPort(respondWith(200, body));
  ASSERT_TRUE(service);
  const auto run = [&](const std::vector<std::string>& environment,
                       const std::function<void(PtyChild&)>& during) {
    session.setClipboard(kBefore);
    const auto dialogMapped = session.watchForDialog();
    auto program = std::make_unique<PtyChild>(session.executable, environment);
    EXPECT_TRUE(dialogMapped()) << program->screen();
    session.copy();
    during(*program);
    return program;
  };

  // The report as a Copy with no signal leaves it.
  std::string report;
  {
    const auto program = run(session.environment, [](PtyChild&) {});
    ASSERT_EQ(program->finish(seconds(10)), 0) << program->screen();
    report = settled(session.clipboards.front().second);
    ASSERT_GT(report.size(), std::size_t{1} << 20);
  }

  const std::string real = onPath(session.helper);
  const struct {
    const char* row;
    std::string script;  // the stand-in's, after it notes its start
    int signal;
    bool whole;  // else the clipboard keeps what it held
  } cases[] = {
      {"SIGTERM while the helper starts late", "sleep 0.5; exec '" + real + "' \"$@\"", SIGTERM,
       true},
      {"SIGINT while the helper starts late", "sleep 0.5; exec '" + real + "' \"$@\"", SIGINT,
       true},
      {"SIGTERM with a helper that never reads", "exec sleep 30", SIGTERM, false},
      {"SIGTERM with a helper that starts after its budget", "sleep 3; exec '" + real + "' \"$@\"",
       SIGTERM, false},
  };
  for (const auto& c : cases) {
    const StandIn standIn(session, c.script);
    double waited = 0;
    const auto program = run(standIn.environment, [&](PtyChild& running) {
      ASSERT_TRUE(standIn.startedWithin(seconds(10))) << c.row << ": no helper started";
      const auto at = std::chrono::steady_clock::now();
      running.signal(c.signal);
      EXPECT_EQ(running.finish(seconds(10)), 0) << c.row;
      waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count();
    });
    // The helper's budget, from its start, is all a signal waits.
    EXPECT_LT(waited, 3.0) << c.row;
    EXPECT_EQ(programOutput(*program), "") << c.row;
    EXPECT_TRUE(standIn.goneWithin(seconds(10))) << c.row << ": the helper is still there";
    for (const auto& [reader, clipboard] : session.clipboards) {
      const std::string held = settled(clipboard);
      EXPECT_EQ(described(held, report), c.whole ? "the whole report" : "what it held before")
          << c.row << ", read by " << reader;
    }
  }

  {
    const char* row = "a helper that never reads, no signal";
    const StandIn standIn(session, "exec sleep 30");
    const auto program = run(standIn.environment, [](PtyChild&) {});
    EXPECT_EQ(program->finish(seconds(10)), 0) << row;
    const bool onX11 = std::none_of(
        session.environment.begin(), session.environment.end(),
        [](const std::string& entry) { return entry.starts_with("WAYLAND_DISPLAY="); });
    if (session.keepsToolkitClipboard ||
        (onX11 && clipboardManagerRuns() && session.managerHandsOutAll)) {
      EXPECT_EQ(programOutput(*program), "") << row;
      for (const auto& [reader, clipboard] : session.clipboards) {
        EXPECT_EQ(described(settled(clipboard), report), "the whole report")
            << row << ": the toolkit's clipboard, read by " << reader;
      }
    } else if (clipboardManagerRuns()) {
      // The manager takes the report but hands none of it out: the program
      // must say it is not kept, and the clipboard holds no part of it.
      EXPECT_NE(program->screen().find("(" + session.helper + ": it did not answer in time"),
                std::string::npos)
          << row << ": " << program->screen();
      for (const auto& [reader, clipboard] : session.clipboards) {
        EXPECT_NE(described(settled(clipboard), report), "the whole report")
            << row << ": read by " << reader;
      }
    } else {
      EXPECT_NE(program->screen().find("(" + session.helper + ": it did not answer in time"),
                std::string::npos)
          << row << ": " << program->screen();
    }
  }

  // The real helper, the signal at a random moment of the hand-over.
  std::mt19937 random(std::random_device{}());
  for (int i = 0; i < 12; ++i) {
    const int delayUs = std::uniform_int_distribution<int>(0, 15000)(random);
    const std::string row = "SIGTERM " + std::to_string(delayUs) + " µs after Copy";
    const auto program = run(session.environment, [&](PtyChild& running) {
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
      running.signal(SIGTERM);
      EXPECT_EQ(running.finish(seconds(10)), 0) << row;
    });
    EXPECT_EQ(programOutput(*program), "") << row;
    for (const auto& [reader, clipboard] : session.clipboards) {
      const std::string held = described(settled(clipboard), report);
      EXPECT_TRUE(held == "the whole report" || held == "what it held before")
          << row << ", read by " << reader << ": " << held;
    }
  }
}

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
    // The service stays silent for five seconds, so an exit within one cannot come from the
    // probe's connection ending.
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
  // kill takes -1 as every process it may signal and 0 as the caller's own group, so a missing pid
  // has to stop here.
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
