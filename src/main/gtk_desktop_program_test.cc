// The built program in the X11 session of a GTK desktop (Cinnamon, MATE,
// Budgie, and Xfce for the theme's rows): the desktop's own window manager
// and settings daemon on a private X server and session bus, which the test
// command starts (tests/with_cinnamon.sh, with_mate.sh, with_budgie.sh,
// with_xfce.sh). Keys go to whatever window has the focus, and the
// clipboard is read back with xclip after the program has exited.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/json/value.h"
#include "platform/process/clipboard_helper.h"
#include "support/brand_service.h"
#include "support/child_process.h"
#include "support/session_faults.h"
#include "support/window_picture.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kReferenceTitle = "Reference alert";
// What the program shows for kProgramHealth in the English brand; the
// reference shows it too.
constexpr const char* kReadyStatus = "Version " STATUS_CHECK_VERSION
                                     " is ready. Formats: pdf, docx. Sessions in use: 1 of 4. "
                                     "Documents stay on this computer.";

std::vector<std::string> sessionEnvironment() {
  auto environment = baseEnvironment();
  for (const char* name :
       {"DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",
        "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
    if (const std::string value = testEnvironment(name); !value.empty()) {
      environment.push_back(std::string(name) + "=" + value);
    }
  }
  return environment;
}

// Which desktop and theme a row ran in (Xfce's harness names its theme
// itself).
std::string sessionName() {
  std::string theme = testEnvironment("DESKTOP_GTK_THEME");
  if (theme.empty()) theme = testEnvironment("XFCE_THEME");
  return testEnvironment("XDG_CURRENT_DESKTOP") + " (" + theme + ")";
}

// The mapped window of that exact title, waiting at most 10 seconds. Asked
// anew until then: xdotool's search ends with an X error when a window it
// walks goes away under it, as a starting toolkit's windows do.
std::string waitForWindow(const std::string& title) {
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const auto found =
        runCommand({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
    if (found.status == 0 && !found.output.empty()) {
      return found.output.substr(0, found.output.find('\n'));
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  return "";
}

// True once the window manager has given the window the focus, within 10
// seconds.
bool becomesActive(const std::string& window) {
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (runCommand({"xdotool", "getactivewindow"}).output == window + "\n") return true;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return false;
}

// A key to whichever window has the focus, as the keyboard sends it.
void pressKey(const char* key) {
  const CommandResult pressed = runCommand({"xdotool", "key", key});
  EXPECT_EQ(pressed.status, 0) << key << ": " << pressed.output;
}

std::string clipboard() {
  return runCommand({"xclip", "-o", "-selection", "clipboard", "-target", "UTF8_STRING"}).output;
}

void setClipboard(std::string_view text) {
  ASSERT_TRUE(spawnClipboardHelper(
      {"xclip", "-selection", "clipboard", "-target", "UTF8_STRING", "-in"}, text));
}

// The desktop's own alert, shown and given the focus, or null.
std::unique_ptr<PtyChild> showReferenceAlert(std::string& window) {
  auto alert = std::make_unique<PtyChild>(
      REFERENCE_ALERT, sessionEnvironment(), 200,
      std::vector<std::string>{kReferenceTitle, "Velmarine Local", kReadyStatus});
  window = waitForWindow(kReferenceTitle);
  if (window.empty() || !becomesActive(window)) {
    // What the window manager made of it, for the failure to tell.
    const std::string state =
        window.empty() ? "never mapped"
                       : runCommand({"xprop", "-id", window, "WM_STATE", "_NET_WM_STATE"}).output +
                             runCommand({"xprop", "-root", "_NET_ACTIVE_WINDOW"}).output;
    ADD_FAILURE() << sessionName() << ": the reference alert was not shown focused: " << state
                  << alert->screen();
    return nullptr;
  }
  return alert;
}

// Numbers of an X property as xprop prints them ("NAME(CARDINAL) = 1, 2").
std::vector<long> cardinals(const std::vector<std::string>& command) {
  std::string output = runCommand(command).output;
  std::vector<long> numbers;
  const auto equals = output.find('=');
  if (equals == std::string::npos) return numbers;
  std::istringstream in(output.substr(equals + 1));
  for (std::string item; std::getline(in, item, ',');) numbers.push_back(std::stol(item));
  return numbers;
}

}  // namespace

// Another application has the focus; the dialog comes up with it, and the
// first key that reaches it, Enter, copies the report, which outlives the
// program.
TEST(GtkDesktop, ComesUpFocusedOverAnotherApplicationAndEnterCopies) {
  auto service = serviceOnBrandPort(respondWith(200, kProgramHealth));
  ASSERT_TRUE(service);
  std::string other;
  const auto reference = showReferenceAlert(other);
  ASSERT_TRUE(reference);
  PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment());
  const std::string window = waitForWindow("Velmarine Local");
  ASSERT_FALSE(window.empty()) << sessionName() << ": " << program.screen();
  ASSERT_TRUE(becomesActive(window)) << sessionName() << ": the dialog did not take the focus";
  pressKey("Return");
  ASSERT_EQ(program.finish(seconds(10)), 0) << sessionName() << ": " << program.screen();
  EXPECT_EQ(program.screen(), "") << sessionName() << ": nothing on standard error";
  EXPECT_EQ(JsonValue::parse(clipboard()), JsonValue::parse(R"({"activeSessions":1,
      "application":"com.velmarine.local","applicationVersion":")" STATUS_CHECK_VERSION R"(",
      "formats":["pdf","docx"],"maxSessions":4,"network":"loopback-only","protocol":3,
      "serviceReachable":true,"serviceVersion":"3.1.0"})"))
      << sessionName();
  // The other application is still there, and gets the focus back.
  ASSERT_TRUE(becomesActive(other)) << sessionName();
  pressKey("Escape");
  EXPECT_EQ(reference->finish(seconds(10)), 0) << sessionName();
}

TEST(GtkDesktop, EscapeClosesAndKeepsTheClipboard) {
  const auto nothing = nothingOnBrandPort();
  setClipboard("kept from before");
  PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment());
  const std::string window = waitForWindow("Velmarine Local");
  ASSERT_FALSE(window.empty()) << sessionName() << ": " << program.screen();
  ASSERT_TRUE(becomesActive(window)) << sessionName();
  pressKey("Escape");
  ASSERT_EQ(program.finish(seconds(10)), 0) << sessionName() << ": " << program.screen();
  EXPECT_EQ(program.screen(), "") << sessionName() << ": nothing on standard error";
  EXPECT_EQ(clipboard(), "kept from before") << sessionName();
}

// 1,200 long format names: the window, frame and all, stays inside the work
// area, and the copied report has every name.
TEST(GtkDesktop, ALongBodyFitsTheWorkAreaAndIsCopiedWhole) {
  std::string formats;
  for (int i = 0; i < 1200; ++i) {
    std::string name = "application/vnd.velmarine-document-" + std::to_string(i) + "+";
    name.resize(58, 'x');
    formats += (i ? ",\"" : "\"") + name + "\"";
  }
  auto service = serviceOnBrandPort(
      respondWith(200, R"({"version":"3.1.0","protocol":3,"formats":[)" + formats +
                           R"(],"activeSessions":1,"maxSessions":4})"));
  ASSERT_TRUE(service);
  PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment());
  const std::string window = waitForWindow("Velmarine Local");
  ASSERT_FALSE(window.empty()) << sessionName() << ": " << program.screen();
  ASSERT_TRUE(becomesActive(window)) << sessionName();
  const std::vector<long> area = cardinals({"xprop", "-root", "_NET_WORKAREA"});
  // The window manager's frame around the window (left, right, top,
  // bottom), or, where GTK draws the window's frame itself, the shadow
  // inside it, which may leave the work area.
  std::vector<long> frame = cardinals({"xprop", "-id", window, "_NET_FRAME_EXTENTS"});
  if (frame.empty()) {
    frame = cardinals({"xprop", "-id", window, "_GTK_FRAME_EXTENTS"});
    for (long& side : frame) side = -side;
  }
  if (frame.empty()) frame = {0, 0, 0, 0};
  ASSERT_GE(area.size(), 4u) << sessionName();
  ASSERT_EQ(frame.size(), 4u) << sessionName();
  // xwininfo's absolute place (xdotool's counts the frame twice under a
  // reparenting window manager).
  const std::string geometry = runCommand({"xwininfo", "-id", window}).output;
  const auto value = [&](const char* name) {
    const auto at = geometry.find(std::string(name) + ":");
    return at == std::string::npos ? -1L : std::stol(geometry.substr(at + std::strlen(name) + 1));
  };
  const long x = value("Absolute upper-left X"), y = value("Absolute upper-left Y");
  const long width = value("Width"), height = value("Height");
  ASSERT_GT(width, 0) << sessionName() << ": " << geometry;
  EXPECT_GE(x - frame[0], area[0]) << sessionName() << ": left edge, " << geometry;
  EXPECT_GE(y - frame[2], area[1]) << sessionName() << ": top edge, " << geometry;
  EXPECT_LE(x + width + frame[1], area[0] + area[2])
      << sessionName() << ": right edge, " << geometry;
  EXPECT_LE(y + height + frame[3], area[1] + area[3])
      << sessionName() << ": bottom edge, " << geometry;
  pressKey("Return");
  ASSERT_EQ(program.finish(seconds(10)), 0) << sessionName() << ": " << program.screen();
  const JsonValue report = JsonValue::parse(clipboard());
  EXPECT_EQ(report["formats"].size(), 1200u) << sessionName();
}

// Faults under the dialog in the desktop's session; the X server's end
// comes last, as it ends the session.
TEST(FaultsGtkDesktop, SignalsAndTheDisplayClosingEndTheRunWithStatusZero) {
  const FaultSession session{
      .environment = sessionEnvironment(),
      .watchForDialog = [] { return [] { return !waitForWindow("Velmarine Local").empty(); }; },
      .setClipboard = [](std::string_view text) { setClipboard(text); },
      .copy = [] { pressKey("Return"); },
      .helper = "xclip",
      .managerHandsOutAll = testEnvironment("XDG_CURRENT_DESKTOP") != "MATE",
      .clipboards = {{"an X client", [] { return clipboard(); }}},
  };
  expectSignalsEndTheRunAsClose(session);
  expectSignalsDuringCopyLeaveNoPart(session);
  expectTooFewDescriptorsEndWell(session);
  expectTheDisplayClosingEndsTheRun(session, displayServer(), /*atDialog=*/true);
}

// The dialog is drawn as the desktop's own alert is in the same session:
// the same background and the same button face, each read from the X
// server's picture of the window while it has the focus.
TEST(GtkDesktopTheme, DrawnInTheDesktopsThemeAsItsOwnAlertIs) {
  auto service = serviceOnBrandPort(respondWith(200, kProgramHealth));
  ASSERT_TRUE(service);
  std::string referenceWindow;
  const auto reference = showReferenceAlert(referenceWindow);
  ASSERT_TRUE(reference);
  const WindowPicture alert = takeDrawnWindowPicture(referenceWindow);
  ASSERT_FALSE(alert.pixels.empty()) << sessionName() << ": the alert's picture never settled";
  const DialogColours expected = dialogColours(alert);
  PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment());
  const std::string window = waitForWindow("Velmarine Local");
  ASSERT_FALSE(window.empty()) << sessionName() << ": " << program.screen();
  ASSERT_TRUE(becomesActive(window)) << sessionName();
  const DialogColours colours = dialogColoursOnceLike(window, expected);
  EXPECT_TRUE(coloursMatch(colours.background, expected.background, 2))
      << sessionName() << ": background " << colourName(colours.background) << ", the alert's "
      << colourName(expected.background);
  EXPECT_TRUE(coloursMatch(colours.button, expected.button, 2))
      << sessionName() << ": buttons " << colourName(colours.button) << ", the alert's "
      << colourName(expected.button);
  pressKey("Escape");
  EXPECT_EQ(program.finish(seconds(10)), 0) << sessionName() << ": " << program.screen();
  ASSERT_TRUE(becomesActive(referenceWindow)) << sessionName();
  pressKey("Escape");
  EXPECT_EQ(reference->finish(seconds(10)), 0) << sessionName();
}

// The desktop's theme changed through its settings while the dialog is
// open: the dialog is drawn anew as the desktop's own alert, started after
// the change, is drawn.
TEST(GtkDesktopTheme, FollowsTheThemeChangedWhileItIsOpen) {
  const std::string setting = testEnvironment("DESKTOP_THEME_SETTING");
  const std::string other = testEnvironment("DESKTOP_OTHER_GTK_THEME");
  if (setting.empty() || other.empty()) {
    GTEST_SKIP() << sessionName() << ": the harness names no theme setting";
  }
  const std::string schema = setting.substr(0, setting.find(':'));
  const std::string key = setting.substr(setting.find(':') + 1);
  const std::string row = sessionName() + " changed to " + other;
  auto service = serviceOnBrandPort(respondWith(200, kProgramHealth));
  ASSERT_TRUE(service);
  PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment());
  const std::string window = waitForWindow("Velmarine Local");
  ASSERT_FALSE(window.empty()) << row << ": " << program.screen();
  ASSERT_TRUE(becomesActive(window)) << row;
  ASSERT_FALSE(takeDrawnWindowPicture(window).pixels.empty()) << row << ": never drawn";

  ASSERT_EQ(runCommand({"gsettings", "set", schema, key, other}).status, 0) << row;
  DialogColours expected;
  {
    std::string referenceWindow;
    const auto reference = showReferenceAlert(referenceWindow);
    ASSERT_TRUE(reference) << row;
    const WindowPicture alert = takeDrawnWindowPicture(referenceWindow);
    ASSERT_FALSE(alert.pixels.empty()) << row << ": the alert's picture never settled";
    expected = dialogColours(alert);
    pressKey("Escape");
    EXPECT_EQ(reference->finish(seconds(10)), 0) << row;
  }
  ASSERT_TRUE(becomesActive(window)) << row;
  // A theme's change reaches the window's parts over more than one frame.
  const DialogColours colours = dialogColoursOnceLike(window, expected);
  EXPECT_TRUE(coloursMatch(colours.background, expected.background, 2))
      << row << ": background " << colourName(colours.background) << ", the alert's "
      << colourName(expected.background);
  EXPECT_TRUE(coloursMatch(colours.button, expected.button, 2))
      << row << ": buttons " << colourName(colours.button) << ", the alert's "
      << colourName(expected.button);

  // The session's theme as it was, for what runs after.
  EXPECT_EQ(
      runCommand({"gsettings", "set", schema, key, testEnvironment("DESKTOP_GTK_THEME")}).status, 0)
      << row;
  pressKey("Escape");
  EXPECT_EQ(program.finish(seconds(10)), 0) << row << ": " << program.screen();
}
