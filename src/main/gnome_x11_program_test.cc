// The built program in a real headless GNOME on Xorg session (mutter as the
// window and compositing manager of a private X server, no Wayland display,
// a private session bus), which the test command starts; keys and pictures
// come through mutter's remote-desktop and screen-cast interfaces, which
// window has the focus from mutter's own log, and the clipboard is read back
// with xclip after the program has exited.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "platform/json/value.h"
#include "platform/process/clipboard_helper.h"
#include "support/brand_service.h"
#include "support/child_process.h"
#include "support/gnome_session.h"
#include "support/session_faults.h"

namespace {

using std::chrono::seconds;

// GNOME on Xorg names its X display only. The session's home holds its
// settings (dconf's database), as a user's does.
std::vector<std::string> sessionEnvironment() {
  auto environment = baseEnvironment();
  std::erase_if(environment, [](const std::string& entry) { return entry.starts_with("HOME="); });
  for (const char* name : {"DISPLAY", "HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"}) {
    environment.push_back(std::string(name) + "=" + testEnvironment(name));
  }
  environment.push_back("XDG_CURRENT_DESKTOP=GNOME");
  return environment;
}

// Mutter names X11 windows by their X id; the first to take the focus since
// the log's start.
std::string focusedWindow(const CompositorLog& log) {
  return log.waitFor(R"(Focus --> (0x[0-9a-f]+)\n)");
}

std::string windowName(const std::string& window) {
  const CommandResult name = runCommand({"xdotool", "getwindowname", window});
  return name.output.substr(0, name.output.find('\n'));
}

// The dialog's window once it has had the focus since the log's start, or
// empty; other windows may have had it before.
std::string focusedDialog(const CompositorLog& log) {
  const std::regex focus(R"(Focus --> (0x[0-9a-f]+)\n)");
  std::set<std::string> others;
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = log.since();
    for (auto at = std::sregex_iterator(text.begin(), text.end(), focus);
         at != std::sregex_iterator(); ++at) {
      const std::string window = (*at)[1];
      if (others.contains(window)) continue;
      if (windowName(window) == "Velmarine Local") return window;
      others.insert(window);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

void press(const char* key) {
  ASSERT_TRUE(tellSession(key)) << "the session's remote control is gone";
}

std::string xClipboard() {
  return runCommand({"xclip", "-o", "-selection", "clipboard", "-target", "UTF8_STRING"}).output;
}

void setClipboard(std::string_view text) {
  ASSERT_TRUE(spawnClipboardHelper({"xclip", "-selection", "clipboard", "-in"}, text));
}

// Another application's window, which has the focus until the dialog comes.
struct XWindow {
  CompositorLog log;
  PtyChild child{"xmessage", sessionEnvironment(), 80, {"-name", "x-client", "X client"}};
  XWindow() { focusedWindow(log); }
};

void setColourScheme(const char* scheme) {
  const CommandResult set =
      scheme
          ? runCommand({"gsettings", "set", "org.gnome.desktop.interface", "color-scheme", scheme})
          : runCommand({"gsettings", "reset", "org.gnome.desktop.interface", "color-scheme"});
  ASSERT_EQ(set.status, 0) << set.output;
}

}  // namespace

// GNOME's own alert, as on Wayland: GTK 4 and libadwaita drawing with cairo
// (no GL, no Qt), in front with the keyboard focus while another
// application had it; the launcher's startup sequence ends once the window
// is out.
TEST(GnomeX11Program, TheDialogIsGnomesAlertFocusedAndEndsTheLaunchersStartup) {
  const XWindow xClient;
  PtyChild watch(STARTUP_WATCH_TOOL, sessionEnvironment(), 200, {"8000"});
  ASSERT_TRUE(watch.waitFor("watching", seconds(5))) << watch.screen();
  auto environment = sessionEnvironment();
  environment.push_back("DESKTOP_STARTUP_ID=velmarine-launcher-1");
  const CompositorLog log;
  PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
  const std::string window = focusedDialog(log);
  ASSERT_FALSE(window.empty()) << "the dialog has the focus\n" << log.since();
  const std::string libraries = loadedLibraries(STATUS_CHECK_EXECUTABLE);
  EXPECT_NE(libraries.find("libadwaita-1.so"), std::string::npos);
  EXPECT_NE(libraries.find("libgtk-4.so"), std::string::npos);
  EXPECT_EQ(libraries.find("libQt6"), std::string::npos) << "Qt is never loaded";
  for (const char* gl : {"libEGL", "libGLX", "libGL.so"}) {
    EXPECT_EQ(libraries.find(gl), std::string::npos) << gl << ": no GL for one alert";
  }
  EXPECT_TRUE(watch.waitFor("remove: ID=\"velmarine-launcher-1\"", seconds(5)))
      << "the startup sequence ends: " << watch.screen();
  press("Escape");
  EXPECT_EQ(program.finish(seconds(10)), 0) << program.screen();
  EXPECT_EQ(program.screen(), "") << "nothing on standard error";
}

TEST(GnomeX11Program, EnterCopiesEscapeKeeps) {
  const XWindow xClient;
  const struct {
    const char* row;
    bool serviceUp;
    const char* key;
    const char* reachable;  // the copied report's "serviceReachable", or nullptr: not copied
  } cases[] = {
      {"Enter, service up", true, "Return", "true"},
      {"Escape", true, "Escape", nullptr},
      {"Enter, service down", false, "Return", "false"},
  };
  for (const auto& c : cases) {
    auto service = c.serviceUp ? serviceOnBrandPort(respondWith(200, kProgramHealth)) : nullptr;
    const auto nothing = c.serviceUp ? nullptr : nothingOnBrandPort();
    setClipboard("kept from before");
    const CompositorLog log;
    PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment());
    ASSERT_FALSE(focusedDialog(log).empty()) << c.row << log.since();
    press(c.key);
    ASSERT_EQ(program.finish(seconds(10)), 0) << c.row << program.screen();
    EXPECT_EQ(program.screen(), "") << c.row << ": nothing on standard error";
    const std::string pasted = xClipboard();
    if (c.reachable) {
      const JsonValue report = JsonValue::parse(pasted, nullptr, false);
      ASSERT_TRUE(report.is_object()) << c.row << ": " << pasted;
      EXPECT_EQ(report["serviceReachable"].dump(), c.reachable) << c.row;
      if (c.serviceUp) {
        EXPECT_EQ(report["serviceVersion"], "3.1.0") << c.row;
      }
    } else {
      EXPECT_EQ(pasted, "kept from before") << c.row;
    }
  }
}

// Without xclip the report goes to the toolkit's clipboard, which mutter,
// as GNOME on Xorg's clipboard manager, copies and keeps past the program:
// a small report, and one over 1 MiB, which X sends in parts.
TEST(GnomeX11Program, WithoutTheHelperTheToolkitsClipboardKeepsTheReport) {
  const XWindow xClient;
  std::string large = R"({"version":"3.1.0","protocol":3,"activeSessions":1,"maxSessions":4,)"
                      R"("formats":[)";
  for (int i = 0; i < 80000; ++i) large += (i ? ",\"" : "\"") + std::to_string(1000000 + i) + "\"";
  large += "]}";
  const struct {
    const char* row;
    std::string body;  // empty: nothing on the port
    const char* reachable;
    std::size_t atLeast;  // bytes of report
  } cases[] = {
      {"a small report", "", "false", 1},
      {"a report over 1 MiB", large, "true", std::size_t{1} << 20},
  };
  auto environment = sessionEnvironment();
  for (std::string& entry : environment) {
    if (entry.starts_with("PATH=")) entry = "PATH=/nonexistent";
  }
  for (const auto& c : cases) {
    setClipboard("kept from before");
    const auto nothing = c.body.empty() ? nothingOnBrandPort() : nullptr;
    const auto service = c.body.empty() ? nullptr : serviceOnBrandPort(respondWith(200, c.body));
    const CompositorLog log;
    PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
    ASSERT_FALSE(focusedDialog(log).empty()) << c.row << log.since();
    press("Return");
    ASSERT_EQ(program.finish(seconds(10)), 0) << c.row << program.screen();
    EXPECT_EQ(program.screen(), "") << c.row << ": nothing on standard error";
    const std::string pasted = xClipboard();
    EXPECT_GE(pasted.size(), c.atLeast) << c.row;
    const JsonValue report = JsonValue::parse(pasted, nullptr, false);
    EXPECT_EQ(report.is_object() ? report["serviceReachable"].dump() : "", c.reachable)
        << c.row << ": " << pasted.size() << " bytes pasted";
  }
}

// Where GTK cannot start on the display (GDK_BACKEND naming Wayland, left
// from another session), the Qt dialog serves, and without Qt's GTK theme:
// GTK 3 beside the GTK 4 the GNOME module loaded would hang the process.
TEST(GnomeX11Program, WhereGtkCannotStartTheQtDialogServesWithoutGtk3) {
  auto environment = sessionEnvironment();
  environment.push_back("GDK_BACKEND=wayland");
  const CompositorLog log;
  PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
  ASSERT_FALSE(focusedDialog(log).empty()) << program.screen() << log.since();
  const std::string libraries = loadedLibraries(STATUS_CHECK_EXECUTABLE);
  EXPECT_NE(libraries.find("libQt6Widgets"), std::string::npos);
  EXPECT_EQ(libraries.find("libgtk-3.so"), std::string::npos) << "GTK 3 is never started";
  press("Escape");
  EXPECT_EQ(program.finish(seconds(10)), 0) << program.screen();
  EXPECT_EQ(program.screen(), "") << "nothing on standard error";
}

// The session's colour scheme, set as GNOME's settings set it, in the
// session's own settings database: libadwaita's light or dark dialog.
TEST(GnomeX11Program, TheDialogFollowsGnomesDarkStyle) {
  // The picture is the same in every build, and the screen casts are the
  // slowest part of a session under ThreadSanitizer's load.
  if (std::string_view(STATUS_CHECK_SANITIZE).find("thread") != std::string_view::npos) {
    GTEST_SKIP() << "pictures under ThreadSanitizer";
  }
  // The dialog's background in libadwaita's light and dark styles.
  constexpr const char* kLight = "#fafafa";
  constexpr const char* kDark = "#383838";
  // The dialog is some 370 by 170 pixels.
  constexpr long kDialog = 30000;
  const struct {
    const char* row;
    const char* scheme;  // nullptr: GNOME's default
    const char* background;
    const char* notBackground;
  } cases[] = {
      {"default", nullptr, kLight, kDark},
      {"prefer-dark", "prefer-dark", kDark, kLight},
  };
  for (const auto& c : cases) {
    setColourScheme(c.scheme);
    const CompositorLog log;
    PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment());
    ASSERT_FALSE(focusedDialog(log).empty()) << c.row << log.since();
    long shown = 0;
    long other = 0;
    // Until the window has faded in.
    for (int shots = 0; shots < 10 && shown >= 0 && shown < kDialog; ++shots) {
      const auto picture = screenShot("scheme");
      shown = std::filesystem::exists(picture) ? pixelsOf(picture, c.background) : -1;
      other = std::filesystem::exists(picture) ? pixelsOf(picture, c.notBackground) : -1;
      std::filesystem::remove(picture);
    }
    EXPECT_GE(shown, kDialog) << c.row << ": pixels of " << c.background << " (-1: no picture)";
    EXPECT_LT(other, kDialog / 10) << c.row << ": pixels of " << c.notBackground;
    press("Escape");
    EXPECT_EQ(program.finish(seconds(10)), 0) << c.row << program.screen();
    EXPECT_EQ(program.screen(), "") << c.row << ": nothing on standard error";
  }
  setColourScheme(nullptr);
}

// Faults under GNOME's alert on Xorg; the X server's end comes last, as it
// ends the session.
TEST(FaultsGnomeX11, SignalsAndTheDisplayClosingEndTheRunWithStatusZero) {
  const FaultSession session{
      .environment = sessionEnvironment(),
      .watchForDialog =
          [] {
            return
                [log = std::make_shared<CompositorLog>()] { return !focusedDialog(*log).empty(); };
          },
      .setClipboard = [](std::string_view text) { setClipboard(text); },
      .copy = [] { press("Return"); },
      .helper = "xclip",
      .keepsToolkitClipboard = true,  // mutter keeps it
      .clipboards = {{"an X client", xClipboard}},
  };
  expectSignalsEndTheRunAsClose(session);
  expectSignalsDuringCopyLeaveNoPart(session);
  expectTooFewDescriptorsEndWell(session);
  expectTheDisplayClosingEndsTheRun(session, displayServer(), /*atDialog=*/true);
}
