// The built program in a real headless GNOME Wayland session (mutter with
// Xwayland on a private session bus), which the test command starts; keys
// come through mutter's remote-desktop interface, where windows go and which
// has the focus from mutter's own log, and the clipboard is read back after
// the program has exited, by a Wayland client and by an X client.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string_view>
#include <thread>

#include "platform/json/value.h"
#include "platform/process/clipboard_helper.h"
#include "support/brand_service.h"
#include "support/child_process.h"
#include "support/session_faults.h"
#include "support/wayland_trace.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A GNOME Wayland session; withX: one that also names its Xwayland, as
// GNOME's does.
std::vector<std::string> sessionEnvironment(bool withX) {
  auto environment = baseEnvironment();
  for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"}) {
    environment.push_back(std::string(name) + "=" + testEnvironment(name));
  }
  environment.push_back("XDG_CURRENT_DESKTOP=GNOME");
  if (withX) environment.push_back("DISPLAY=" + testEnvironment("DISPLAY"));
  return environment;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Mutter's log from the point a case starts.
struct CompositorLog {
  std::size_t start = readFile(testEnvironment("MUTTER_LOG")).size();
  std::string since() const {
    const std::string all = readFile(testEnvironment("MUTTER_LOG"));
    return all.size() > start ? all.substr(start) : "";
  }
  // The first line matching, within a few seconds; its first group.
  std::string waitFor(const std::string& pattern) const {
    const std::regex line(pattern);
    const auto deadline = std::chrono::steady_clock::now() + seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::smatch found;
      const std::string text = since();
      if (std::regex_search(text, found, line)) return found[1];
      std::this_thread::sleep_for(milliseconds(20));
    }
    return "";
  }
};

// Mutter names native Wayland windows W1, W2 ... and X11 ones by their X id.
std::string centredWaylandWindow(const CompositorLog& log) {
  return log.waitFor(R"(Centered window (W\d+) on monitor)");
}
bool focused(const CompositorLog& log, const std::string& window) {
  return !window.empty() && !log.waitFor(R"(Focus --> ()" + window + R"()\n)").empty();
}

// The shared libraries a running copy of the program has loaded.
std::string loadedLibraries(const std::string& executable) {
  const auto deadline = std::chrono::steady_clock::now() + seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::error_code error;
      if (std::filesystem::read_symlink(entry.path() / "exe", error) == executable) {
        return readFile(entry.path() / "maps");
      }
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  return "";
}

// A line for the session's remote control; at once, and false, when nothing
// reads its pipe any more (opening it for writing would wait for ever).
bool tellSession(const std::string& line) {
  const int fd = ::open(testEnvironment("MUTTER_KEYS").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const std::string text = line + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

void press(const char* key) {
  ASSERT_TRUE(tellSession(key)) << "the session's remote control is gone";
}

std::string waylandClipboard() { return runCommand({"wl-paste", "--no-newline"}).output; }
std::string xClipboard() {
  return runCommand({"xclip", "-o", "-selection", "clipboard", "-target", "UTF8_STRING"}).output;
}

void setClipboard(std::string_view text) { ASSERT_TRUE(spawnClipboardHelper({"wl-copy"}, text)); }

// Mutter lets X clients read the clipboard only while an X window has the
// focus; this one takes it back when the dialog closes.
struct XWindow {
  CompositorLog log;
  PtyChild child{"xmessage", sessionEnvironment(true), 80, {"-name", "x-client", "X client"}};
  XWindow() { log.waitFor(R"(Focus --> (0x[0-9a-f]+))"); }
};

// The X client's view of the clipboard once it has the focus back.
std::string xClipboardOnceFocused(const std::string& expected) {
  std::string x;
  for (int tries = 0; tries < 50 && (x = xClipboard()) != expected; ++tries) {
    std::this_thread::sleep_for(milliseconds(40));
  }
  return x;
}

}  // namespace

TEST(GnomeProgram, TheDialogIsGnomesAlertInANativeCentredFocusedWindow) {
  for (const bool withX : {false, true}) {
    const CompositorLog log;
    PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment(withX));
    const std::string window = centredWaylandWindow(log);
    ASSERT_FALSE(window.empty()) << withX << ": a native window, centred\n" << log.since();
    EXPECT_TRUE(focused(log, window)) << withX << log.since();
    const std::string libraries = loadedLibraries(STATUS_CHECK_EXECUTABLE);
    EXPECT_NE(libraries.find("libadwaita-1.so"), std::string::npos) << withX;
    EXPECT_EQ(libraries.find("libQt6"), std::string::npos) << withX << ": Qt is never loaded";
    EXPECT_EQ(libraries.find("libEGL"), std::string::npos) << withX << ": no GL for one alert";
    EXPECT_EQ(log.since().find("Showing window 0x"), std::string::npos)
        << withX << ": no X11 window";
    press("Escape");
    EXPECT_EQ(program.finish(seconds(10)), 0) << withX << program.screen();
    EXPECT_EQ(program.screen(), "") << withX << ": nothing on standard error";
  }
}

// Cairo is only the default: a renderer the user chose is kept.
TEST(GnomeProgram, TheUsersRendererIsKept) {
  // Mesa's software GL spawns threads ThreadSanitizer cannot see into, and
  // now and then ends the program there; the other builds check the choice.
  if (std::string_view(STATUS_CHECK_SANITIZE).find("thread") != std::string_view::npos) {
    GTEST_SKIP() << "GL under ThreadSanitizer";
  }
  auto environment = sessionEnvironment(false);
  environment.push_back("GSK_RENDERER=gl");
  const CompositorLog log;
  PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
  ASSERT_TRUE(focused(log, centredWaylandWindow(log))) << log.since();
  EXPECT_NE(loadedLibraries(STATUS_CHECK_EXECUTABLE).find("libEGL"), std::string::npos);
  press("Escape");
  EXPECT_EQ(program.finish(seconds(10)), 0) << program.screen();
}

// The screen as the compositor shows it, as a PNG in a temporary file.
std::filesystem::path screenShot(const std::string& name) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("status-" + name + "-" + std::to_string(::getpid()) + ".png");
  std::filesystem::remove(path.string() + ".done");
  if (!tellSession("shot " + path.string())) return path;
  const auto deadline = std::chrono::steady_clock::now() + seconds(30);
  while (!std::filesystem::exists(path.string() + ".done") &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  std::filesystem::remove(path.string() + ".done");
  return path;
}

// How many pixels of the picture are, give or take, of that colour.
long pixelsOf(const std::filesystem::path& picture, const char* colour) {
  const CommandResult counted =
      runCommand({"convert", picture.string(), "-fuzz",   "8%",      "-fill",
                  "#ff00ff", "-opaque",        colour,    "-fuzz",   "0",
                  "-fill",   "black",          "+opaque", "#ff00ff", "-fill",
                  "white",   "-opaque",        "#ff00ff", "-format", "%[fx:round(mean*w*h)]",
                  "info:"});
  return counted.status == 0 ? std::stol("0" + counted.output) : -1;
}

// A settings portal that answers slowly is never asked: libadwaita would
// otherwise wait for its colour scheme and contrast before the first frame.
TEST(GnomeProgram, TheSettingsPortalIsNeverAsked) {
  const auto calls = std::filesystem::temp_directory_path() /
                     ("status-portal-" + std::to_string(::getpid()) + ".log");
  std::ofstream{calls};
  PtyChild portal(
      "/usr/bin/python3", sessionEnvironment(false), 80,
      {std::string(STATUS_CHECK_SOURCE_DIR) + "/tests/support/settings_portal.py", calls.string()});
  ASSERT_TRUE(portal.waitFor("ready", seconds(10))) << portal.screen();
  const CompositorLog log;
  PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment(false));
  ASSERT_TRUE(focused(log, centredWaylandWindow(log))) << log.since();
  press("Escape");
  EXPECT_EQ(program.finish(seconds(10)), 0) << program.screen();
  EXPECT_EQ(readFile(calls), "") << "no call to the portal";
  std::filesystem::remove(calls);
}

TEST(GnomeProgram, EnterCopiesForWaylandAndXClientsEscapeKeeps) {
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
    PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment(true));
    ASSERT_TRUE(focused(log, centredWaylandWindow(log))) << c.row << log.since();
    press(c.key);
    ASSERT_EQ(program.finish(seconds(10)), 0) << c.row << program.screen();
    EXPECT_EQ(program.screen(), "") << c.row << ": nothing on standard error";
    const std::string wayland = waylandClipboard();
    EXPECT_EQ(xClipboardOnceFocused(wayland), wayland)
        << c.row << ": X and Wayland clients paste the same";
    if (c.reachable) {
      const JsonValue report = JsonValue::parse(wayland, nullptr, false);
      ASSERT_TRUE(report.is_object()) << c.row << ": " << wayland;
      EXPECT_EQ(report["serviceReachable"].dump(), c.reachable) << c.row;
      if (c.serviceUp) {
        EXPECT_EQ(report["serviceVersion"], "3.1.0") << c.row;
      }
    } else {
      EXPECT_EQ(wayland, "kept from before") << c.row;
    }
  }
}

// A launcher's token reaches the compositor once, with the dialog's surface,
// and the dialog has the focus; GTK mints no token of its own, and the
// window's app id is the desktop file's. The Wayland library's own trace
// shows the requests.
TEST(GnomeProgram, TheLaunchersTokenActivatesTheDialogOnce) {
  const XWindow xClient;
  const CommandResult token = runCommand({ACTIVATION_TOKEN_TOOL, "com.velmarine.local"});
  ASSERT_EQ(token.status, 0);
  const std::string launcherToken = token.output.substr(0, token.output.find('\n'));
  auto environment = sessionEnvironment(true);
  environment.push_back("XDG_ACTIVATION_TOKEN=" + launcherToken);
  environment.push_back("WAYLAND_DEBUG=client");
  const CompositorLog log;
  PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
  EXPECT_TRUE(focused(log, centredWaylandWindow(log))) << log.since();
  EXPECT_TRUE(program.waitFor(".activate(\"" + launcherToken + "\", wl_surface@", seconds(5)))
      << program.screen();
  press("Escape");
  ASSERT_EQ(program.finish(seconds(10)), 0);
  const std::string& trace = program.screen();
  std::size_t uses = 0;
  for (auto at = trace.find(launcherToken); at != std::string::npos;
       at = trace.find(launcherToken, at + 1)) {
    ++uses;
  }
  EXPECT_EQ(uses, 1u) << "used once";
  EXPECT_EQ(trace.find("get_activation_token"), std::string::npos) << "no token of its own";
  // The shell finds the desktop entry, and with it the icon and name, by this.
  EXPECT_NE(trace.find(".set_app_id(\"com.velmarine.local\")"), std::string::npos);
  EXPECT_EQ(trace.find(".set_app_id(\"Velmarine"), std::string::npos);
  // And the switcher names the window by the product.
  EXPECT_NE(trace.find(".set_title(\"Velmarine Local\")"), std::string::npos);
}

// The Qt dialog on GNOME (a session that does not name GNOME, or without the
// GTK module): mutter draws no frames for Wayland clients, so the window
// has the one Qt draws, taller than the box alone (as shared-memory buffers
// the user chose leave it); and GNOME's launcher passes its token as the
// startup id, which activates the dialog.
TEST(GnomeProgram, TheQtDialogHasItsFrameAndTakesTheLaunchersStartupId) {
  const auto run = [](bool userChoseBuffers) {
    const CommandResult token = runCommand({ACTIVATION_TOKEN_TOOL, "com.velmarine.local"});
    EXPECT_EQ(token.status, 0);
    const std::string launcherToken = token.output.substr(0, token.output.find('\n'));
    auto environment = sessionEnvironment(false);
    std::erase_if(environment, [](const std::string& entry) {
      return entry.starts_with("XDG_CURRENT_DESKTOP=");
    });
    environment.push_back("DESKTOP_STARTUP_ID=" + launcherToken);
    environment.push_back("WAYLAND_DEBUG=client");
    if (userChoseBuffers) environment.push_back("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none");
    const CompositorLog log;
    PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
    EXPECT_FALSE(log.waitFor(R"(Focus --> (W\d+)\n)").empty()) << userChoseBuffers << log.since();
    EXPECT_TRUE(program.waitFor(".activate(\"" + launcherToken + "\", wl_surface@", seconds(5)))
        << userChoseBuffers << ": the startup id " << launcherToken << " activates the window";
    press("Escape");
    EXPECT_EQ(program.finish(seconds(10)), 0) << userChoseBuffers;
    return lastWindowGeometry(program.screen());
  };
  const WindowSize box = run(true);
  const WindowSize framed = run(false);
  ASSERT_GT(box.height, 0);
  EXPECT_GE(framed.width, box.width);
  EXPECT_GE(framed.height, box.height + 20)
      << "a title bar above the box: " << framed.width << "x" << framed.height << " around "
      << box.width << "x" << box.height;
}

// Without wl-copy the report goes to the toolkit's clipboard. Mutter takes a
// selection only from the client with the keyboard focus, which the closed
// dialog no longer has, so the program says so, in the words the Qt dialog
// uses, and the clipboard keeps what it held.
TEST(GnomeProgram, WithoutTheHelperTheToolkitsClipboardAndOneLine) {
  setClipboard("kept from before");
  auto environment = sessionEnvironment(false);
  for (std::string& entry : environment) {
    if (entry.starts_with("PATH=")) entry = "PATH=/nonexistent";
  }
  const CompositorLog log;
  PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
  ASSERT_TRUE(focused(log, centredWaylandWindow(log))) << log.since();
  press("Return");
  ASSERT_EQ(program.finish(seconds(10)), 0) << program.screen();
  EXPECT_EQ(program.screen(),
            "Velmarine Local: the diagnostics report could not be left on the clipboard (wl-copy: "
            "not found on PATH, and no clipboard manager keeps it after this program ends)\r\n");
  EXPECT_EQ(waylandClipboard(), "kept from before");
}

// A bundle without the GTK module still shows its dialog, through Qt.
TEST(GnomeProgram, WithoutTheGtkModuleTheQtDialogServes) {
  const std::filesystem::path copy =
      std::filesystem::temp_directory_path() / ("status-bundle-" + std::to_string(::getpid()));
  std::filesystem::remove_all(copy);
  const auto bundle = copy / std::filesystem::path(STATUS_CHECK_BUNDLE).filename();
  std::filesystem::create_directories(copy);
  std::filesystem::copy(STATUS_CHECK_BUNDLE, bundle, std::filesystem::copy_options::recursive);
  std::filesystem::remove(bundle / "Contents" / "PlugIns" / "libstatus-desktop-gtk.so");
  const auto executable =
      bundle / std::filesystem::relative(STATUS_CHECK_EXECUTABLE, STATUS_CHECK_BUNDLE);
  setClipboard("kept from before");
  const auto nothing = nothingOnBrandPort();
  {
    const CompositorLog log;
    PtyChild program(executable, sessionEnvironment(true));
    EXPECT_FALSE(log.waitFor(R"(Focus --> (W\d+))").empty()) << log.since();
    const std::string libraries = loadedLibraries(executable);
    EXPECT_NE(libraries.find("libQt6Widgets"), std::string::npos);
    EXPECT_EQ(libraries.find("libgtk-4"), std::string::npos);
    press("Return");
    EXPECT_EQ(program.finish(seconds(10)), 0) << program.screen();
    EXPECT_EQ(program.screen(), "") << "nothing on standard error";
  }
  const JsonValue report = JsonValue::parse(waylandClipboard(), nullptr, false);
  EXPECT_EQ(report.is_object() ? report["serviceReachable"].dump() : "", "false");
  std::filesystem::remove_all(copy);
}

// GTK 4 started and could not use the display (GDK_BACKEND names a backend
// the GNOME module does not use): GTK 3, whose types share GTK 4's names,
// never starts after it, neither through its module nor through Qt, which
// loads it for its GTK 3 platform theme on GNOME. The terminal serves.
TEST(GnomeProgram, AfterGtk4StartedGtk3NeverStarts) {
  auto environment = sessionEnvironment(true);
  environment.push_back("GDK_BACKEND=x11");
  PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
  ASSERT_TRUE(program.waitFor("[Esc/2]", seconds(10))) << program.screen();
  const std::string libraries = loadedLibraries(STATUS_CHECK_EXECUTABLE);
  EXPECT_NE(libraries.find("libgtk-4"), std::string::npos) << "GTK 4 was tried";
  EXPECT_EQ(libraries.find("libgtk-3"), std::string::npos) << "no GTK 3 beside GTK 4";
  EXPECT_EQ(libraries.find("libQt6Gui"), std::string::npos) << "nor Qt, which would load it";
  program.send("2");
  EXPECT_EQ(program.finish(seconds(10)), 0) << program.screen();
  EXPECT_EQ(program.screen().rfind("Velmarine Local: ", 0), 0u) << program.screen();
}

// Faults under GNOME's alert; the compositor's end comes last, as it ends
// the session.
TEST(FaultsGnome, SignalsAndTheDisplayClosingEndTheRunWithStatusZero) {
  const XWindow xClient;
  const FaultSession session{
      .environment = sessionEnvironment(true),
      .watchForDialog =
          [] {
            return [log = std::make_shared<CompositorLog>()] {
              return !centredWaylandWindow(*log).empty();
            };
          },
      .setClipboard = [](std::string_view text) { setClipboard(text); },
      .clipboards = {{"a Wayland client", waylandClipboard},
                     {"an X client", [] { return xClipboardOnceFocused("kept from before"); }}},
  };
  expectSignalsEndTheRunAsClose(session);
  expectTooFewDescriptorsEndWell(session);
  expectTheDisplayClosingEndsTheRun(session, displayServer(), /*atDialog=*/false);
}

// Copy is the suggested response: its label in the accent colour of GNOME's
// default style, as GNOME's own alerts draw the action they propose. Nothing
// else on the screen has that colour. Last of the group: a screen cast that
// fails can hold up the session's keys for a while.
TEST(GnomeProgram, CopyIsDrawnAsTheSuggestedResponse) {
  // The picture is the same in every build, and the screen casts are the
  // slowest part of a session under ThreadSanitizer's load.
  if (std::string_view(STATUS_CHECK_SANITIZE).find("thread") != std::string_view::npos) {
    GTEST_SKIP() << "pictures under ThreadSanitizer";
  }
  const CompositorLog log;
  PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment(false));
  ASSERT_TRUE(focused(log, centredWaylandWindow(log))) << log.since();
  // The label's strokes (some 300 pixels), once the window has faded in.
  constexpr long kLabel = 100;
  long accent = 0;
  for (int shots = 0; shots < 10 && accent >= 0 && accent < kLabel; ++shots) {
    const auto picture = screenShot("suggested");
    accent = std::filesystem::exists(picture) ? pixelsOf(picture, "#1c71d8") : -1;
    std::filesystem::remove(picture);
  }
  EXPECT_GE(accent, kLabel) << "pixels in the accent colour (-1: no picture)";
  press("Escape");
  EXPECT_EQ(program.finish(seconds(10)), 0) << program.screen();
}
