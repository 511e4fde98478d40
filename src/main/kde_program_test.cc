// The built program in a real headless KDE Wayland session (KWin with
// Xwayland on a private session bus), which the test command starts; where
// windows go is read from KWin's own log, and the clipboard is read back
// after the program has exited, by a Wayland client and by an X client.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "platform/process/clipboard_helper.h"
#include "support/child_process.h"
#include "support/session_faults.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::vector<std::string> sessionEnvironment() {
  auto environment = baseEnvironment();
  for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS",
                           "DISPLAY", "XDG_CURRENT_DESKTOP"}) {
    environment.push_back(std::string(name) + "=" + testEnvironment(name));
  }
  return environment;
}

std::string compositorLog() {
  std::ifstream in(testEnvironment("KWIN_LOG"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits for KWin to say it has mapped the dialog after the moment this is
// set up.
std::function<bool()> watchForDialog() {
  return [start = compositorLog().size()] {
    const auto deadline = std::chrono::steady_clock::now() + seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (compositorLog().find("js: window added com.velmarine.local", start) !=
          std::string::npos) {
        return true;
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  };
}

std::string waylandClipboard() { return runCommand({"wl-paste", "--no-newline"}).output; }

}  // namespace

// Faults under the Qt dialog in KDE's session; the compositor's end comes
// last, as it ends the session.
TEST(FaultsKde, SignalsAndTheDisplayClosingEndTheRunWithStatusZero) {
  const FaultSession session{
      .environment = sessionEnvironment(),
      .watchForDialog = watchForDialog,
      .setClipboard =
          [](std::string_view text) { ASSERT_TRUE(spawnClipboardHelper({"wl-copy"}, text)); },
      .copy = {},  // no keys are sent in this session
      .helper = "wl-copy",
      .clipboards = {{"a Wayland client", waylandClipboard}},
  };
  expectSignalsEndTheRunAsClose(session);
  expectTooFewDescriptorsEndWell(session);
  expectTheDisplayClosingEndsTheRun(session, displayServer(), /*atDialog=*/false);
}
