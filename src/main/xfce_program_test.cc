// The built program in an Xfce session of its own (xfwm4, xfsettingsd and
// xfconf on a private X server and session bus), which the test command
// starts: the dialog is GTK 3's, in the theme the session's settings name.
// Keys go to whichever window has the focus; the clipboard is read back with
// xclip after the program has exited.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/json/value.h"
#include "platform/process/clipboard_helper.h"
#include "support/brand_service.h"
#include "support/child_process.h"
#include "support/session_faults.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::vector<std::string> xfceEnvironment() {
  auto environment = baseEnvironment();
  for (const char* name :
       {"DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME"}) {
    environment.push_back(std::string(name) + "=" + testEnvironment(name));
  }
  environment.push_back("XDG_CURRENT_DESKTOP=XFCE");
  return environment;
}

std::string clipboard(const char* target = "UTF8_STRING") {
  return runCommand({"xclip", "-o", "-selection", "clipboard", "-target", target}).output;
}

void setClipboard(std::string_view text) {
  ASSERT_TRUE(spawnClipboardHelper(
      {"xclip", "-selection", "clipboard", "-target", "UTF8_STRING", "-in"}, text));
}

// The window of that name once it is mapped, or empty.
std::string waitForWindow(const char* name = "^Velmarine Local$") {
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const auto found = runCommand({"xdotool", "search", "--onlyvisible", "--name", name});
    if (found.status == 0 && !found.output.empty()) {
      return found.output.substr(0, found.output.find('\n'));
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  return "";
}

// Whether the window manager has made the window the active one, within a
// few seconds.
bool active(const std::string& window) {
  const auto deadline = std::chrono::steady_clock::now() + seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (runCommand({"xdotool", "getactivewindow"}).output == window + "\n") return true;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return false;
}

// A key to whichever window has the keyboard focus.
void pressKey(const char* key) {
  const CommandResult pressed = runCommand({"xdotool", "key", key});
  EXPECT_EQ(pressed.status, 0) << key << ": " << pressed.output;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shared libraries a running copy of the program has loaded.
std::string loadedLibraries(pid_t pid) {
  return readFile(std::filesystem::path("/proc") / std::to_string(pid) / "maps");
}

// Another application with the focus, as the user had before starting the
// program.
struct OtherApplication {
  PtyChild child{"xmessage", xfceEnvironment(), 80, {"-name", "other", "another application"}};
  std::string window = waitForWindow("^other$");
};

}  // namespace

TEST(XfceProgram, TheDialogIsGtk3sComesUpFocusedAndEnterCopies) {
  auto service = serviceOnBrandPort(respondWith(200, kProgramHealth));
  ASSERT_TRUE(service);
  const OtherApplication other;
  ASSERT_TRUE(active(other.window))
      << "the other application has the focus first: " << other.window << ", active "
      << runCommand({"xdotool", "getactivewindow"}).output;
  setClipboard("kept from before");
  PtyChild program(STATUS_CHECK_EXECUTABLE, xfceEnvironment());
  const std::string window = waitForWindow();
  ASSERT_FALSE(window.empty()) << program.screen();
  EXPECT_TRUE(active(window)) << "the dialog takes the focus from the other application: " << window
                              << ", active " << runCommand({"xdotool", "getactivewindow"}).output;
  const std::string libraries = loadedLibraries(program.pid());
  EXPECT_NE(libraries.find("libgtk-3.so"), std::string::npos);
  EXPECT_EQ(libraries.find("libgtk-4"), std::string::npos) << "no GTK 4";
  EXPECT_EQ(libraries.find("libQt6"), std::string::npos) << "no Qt";
  EXPECT_EQ(runCommand({"xprop", "-id", window, "WM_CLASS"}).output,
            "WM_CLASS(STRING) = \"com.velmarine.local\", \"Velmarine Local\"\n");
  // Docks and switchers draw the icon from the sizes the window carries.
  std::string icons;
  for (int tries = 0; tries < 100 && icons.find("Icon (128 x 128)") == std::string::npos; ++tries) {
    std::this_thread::sleep_for(milliseconds(20));
    icons = runCommand({"xprop", "-id", window, "_NET_WM_ICON"}).output;
  }
  for (const char* size : {"16 x 16", "32 x 32", "48 x 48", "64 x 64", "128 x 128"}) {
    EXPECT_NE(icons.find(std::string("Icon (") + size + ")"), std::string::npos) << size;
  }
  pressKey("Return");
  ASSERT_EQ(program.finish(seconds(10)), 0) << program.screen();
  EXPECT_EQ(program.screen(), "") << "nothing on standard error";
  const JsonValue report = JsonValue::parse(clipboard(), nullptr, false);
  ASSERT_TRUE(report.is_object()) << clipboard();
  EXPECT_EQ(report["serviceReachable"], true);
  EXPECT_EQ(report["serviceVersion"], "3.1.0");
  EXPECT_EQ(clipboard("text/plain;charset=utf-8"), clipboard());
}

// Escape, and the window manager's own close (Alt+F4 in xfwm4), are Close.
TEST(XfceProgram, EscapeAndTheWindowManagersCloseKeepTheClipboard) {
  const auto nothing = nothingOnBrandPort();
  for (const char* key : {"Escape", "alt+F4"}) {
    setClipboard("kept from before");
    PtyChild program(STATUS_CHECK_EXECUTABLE, xfceEnvironment());
    const std::string window = waitForWindow();
    ASSERT_FALSE(window.empty()) << key << program.screen();
    ASSERT_TRUE(active(window)) << key;
    pressKey(key);
    ASSERT_EQ(program.finish(seconds(10)), 0) << key << program.screen();
    EXPECT_EQ(program.screen(), "") << key << ": nothing on standard error";
    EXPECT_EQ(clipboard(), "kept from before") << key;
  }
}

// The launcher's startup notification: GTK takes its id and ends it once the
// dialog is shown, which has the focus; no helper inherits the id.
TEST(XfceProgram, TheLaunchersStartupNotificationEndsWithTheDialog) {
  const auto nothing = nothingOnBrandPort();
  PtyChild watcher(STARTUP_WATCH_TOOL, xfceEnvironment(), 200, {"8000"});
  ASSERT_TRUE(watcher.waitFor("watching", seconds(5))) << watcher.screen();
  const std::string id = "xfce-launch-" + std::to_string(::getpid()) + "_TIME" +
                         std::to_string(std::chrono::duration_cast<milliseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count() &
                                        0x7fffffff);
  auto environment = xfceEnvironment();
  environment.push_back("DESKTOP_STARTUP_ID=" + id);
  PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
  const std::string window = waitForWindow();
  ASSERT_FALSE(window.empty()) << program.screen();
  EXPECT_TRUE(active(window));
  EXPECT_TRUE(watcher.waitFor("remove: ID=\"" + id + "\"", seconds(5))) << watcher.screen();
  pressKey("Return");
  ASSERT_EQ(program.finish(seconds(10)), 0) << program.screen();
  const std::string pid = runCommand({"pgrep", "-n", "-x", "xclip"}).output;
  ASSERT_FALSE(pid.empty());
  const std::string helperEnvironment =
      readFile("/proc/" + pid.substr(0, pid.find('\n')) + "/environ");
  EXPECT_EQ(helperEnvironment.find("DESKTOP_STARTUP_ID"), std::string::npos);
  EXPECT_EQ(JsonValue::parse(clipboard(), nullptr, false)["serviceReachable"], false);
}

// However long the list the service sends, the dialog stays on the screen
// with its buttons, and Enter still copies it all.
TEST(XfceProgram, ALongListKeepsTheDialogOnScreen) {
  std::string formats;
  for (int i = 0; i < 3000; ++i) {
    formats += std::string(formats.empty() ? "" : ",") + "\"application/vnd.velmarine-" +
               std::to_string(i) + "\"";
  }
  formats += ",\"" + std::string(400, 'w') + "\"";
  auto service = serviceOnBrandPort(respondWith(
      200, R"({"version":"3.1.0","protocol":3,"activeSessions":1,"maxSessions":4,"formats":[)" +
               formats + "]}"));
  ASSERT_TRUE(service);
  PtyChild program(STATUS_CHECK_EXECUTABLE, xfceEnvironment());
  const std::string window = waitForWindow();
  ASSERT_FALSE(window.empty()) << program.screen();
  ASSERT_TRUE(active(window));
  const std::string geometry =
      runCommand({"xdotool", "getwindowgeometry", "--shell", window}).output;
  const auto value = [&](const char* name) {
    const auto at = geometry.find(std::string(name) + "=");
    return at == std::string::npos ? -1 : std::stoi(geometry.substr(at + std::strlen(name) + 1));
  };
  EXPECT_GE(value("Y"), 0) << geometry;
  EXPECT_LE(value("Y") + value("HEIGHT"), 800) << geometry;
  EXPECT_GE(value("X"), 0) << geometry;
  EXPECT_LE(value("X") + value("WIDTH"), 1280) << geometry;
  pressKey("Return");
  ASSERT_EQ(program.finish(seconds(10)), 0) << program.screen();
  const JsonValue report = JsonValue::parse(clipboard(), nullptr, false);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["formats"].size(), 3001u);
}

// Without its helper the report goes to GTK's own clipboard, and the
// session's clipboard manager (xfsettingsd's) keeps it past the program's
// exit: no line on standard error.
TEST(XfceProgram, WithoutTheHelperTheClipboardManagerKeepsTheReport) {
  const auto nothing = nothingOnBrandPort();
  setClipboard("kept from before");
  auto environment = xfceEnvironment();
  for (std::string& entry : environment) {
    if (entry.starts_with("PATH=")) entry = "PATH=/nonexistent";
  }
  PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
  const std::string window = waitForWindow();
  ASSERT_FALSE(window.empty()) << program.screen();
  ASSERT_TRUE(active(window));
  pressKey("Return");
  ASSERT_EQ(program.finish(seconds(15)), 0) << program.screen();
  EXPECT_EQ(program.screen(), "") << "nothing on standard error";
  std::string pasted;
  const auto deadline = std::chrono::steady_clock::now() + seconds(5);
  while (!JsonValue::accept(pasted = clipboard()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  ASSERT_TRUE(JsonValue::accept(pasted)) << "clipboard: " << pasted;
  EXPECT_EQ(JsonValue::parse(pasted)["serviceReachable"], false);
}

// The toolkit's own warnings are not the user's business: a session without
// XDG_RUNTIME_DIR, or one naming a GTK module that is not installed (as many
// sessions name canberra-gtk-module, and GTK says so at every start), leaves
// the terminal blank.
TEST(XfceProgram, NothingButTheDialogReachesTheTerminal) {
  const auto nothing = nothingOnBrandPort();
  const struct {
    const char* row;
    const char* without;  // the variable taken out, or nullptr
    const char* with;     // the one put in, or nullptr
  } cases[] = {
      {"no runtime directory", "XDG_RUNTIME_DIR=", nullptr},
      {"a GTK module missing", nullptr, "GTK_MODULES=status-check-no-such-module"},
  };
  for (const auto& c : cases) {
    auto environment = xfceEnvironment();
    if (c.without) {
      std::erase_if(environment,
                    [&](const std::string& entry) { return entry.starts_with(c.without); });
    }
    if (c.with) environment.emplace_back(c.with);
    PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
    const std::string window = waitForWindow();
    ASSERT_FALSE(window.empty()) << c.row << program.screen();
    ASSERT_TRUE(active(window)) << c.row;
    pressKey("Escape");
    ASSERT_EQ(program.finish(seconds(10)), 0) << c.row;
    EXPECT_EQ(program.screen(), "") << c.row;
  }
}

// How light the window is on the X server's picture of it, 0 to 1.
double lightness(const std::string& window) {
  const CommandResult shown = runCommand(
      {"import", "-window", window, "-colorspace", "gray", "-format", "%[fx:mean]", "info:"});
  return shown.status == 0 && !shown.output.empty() ? std::stod(shown.output) : -1;
}

// The theme changed in Xfce's settings while the dialog is open: the dialog
// follows at once, as GTK 3 applications do (xfsettingsd tells every client
// over XSETTINGS), Greybird light and Greybird-dark dark.
TEST(XfceProgram, AThemeChangedWhileOpenIsFollowed) {
  const auto nothing = nothingOnBrandPort();
  const std::string theme = testEnvironment("XFCE_THEME");
  const bool dark = theme.ends_with("-dark");
  const std::string other = dark ? "Greybird" : "Greybird-dark";
  PtyChild program(STATUS_CHECK_EXECUTABLE, xfceEnvironment());
  const std::string window = waitForWindow();
  ASSERT_FALSE(window.empty()) << program.screen();
  ASSERT_TRUE(active(window));
  const auto setTheme = [](const std::string& name) {
    EXPECT_EQ(
        runCommand({"xfconf-query", "-c", "xsettings", "-p", "/Net/ThemeName", "-s", name}).status,
        0)
        << name;
  };
  double before = -1;
  for (int tries = 0; tries < 50 && (before < 0 || (before > 0.5) == dark); ++tries) {
    std::this_thread::sleep_for(milliseconds(40));
    before = lightness(window);
  }
  EXPECT_EQ(before > 0.5, !dark) << theme << ": " << before;
  setTheme(other);
  double after = before;
  for (int tries = 0; tries < 100 && (after > 0.5) != dark; ++tries) {
    std::this_thread::sleep_for(milliseconds(50));
    after = lightness(window);
  }
  setTheme(theme);
  EXPECT_EQ(after > 0.5, dark) << other << ": " << after << " after " << before;
  pressKey("Escape");
  EXPECT_EQ(program.finish(seconds(10)), 0) << program.screen();
}

// Faults under GTK 3's dialog; the X server's end comes last, as it ends
// the session.
TEST(FaultsXfce, SignalsAndTheDisplayClosingEndTheRunWithStatusZero) {
  const FaultSession session{
      .environment = xfceEnvironment(),
      .watchForDialog = [] { return [] { return !waitForWindow().empty(); }; },
      .setClipboard = [](std::string_view text) { setClipboard(text); },
      .clipboards = {{"an X client", [] { return clipboard(); }}},
  };
  expectSignalsEndTheRunAsClose(session);
  expectTooFewDescriptorsEndWell(session);
  expectTheDisplayClosingEndsTheRun(session, displayServer(), /*atDialog=*/true);
}
