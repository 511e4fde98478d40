// The built program in a real headless Wayland session with Xwayland, which
// the test command starts; keys come from a virtual keyboard and the
// clipboard is read back after the program has exited, by a Wayland client
// and by an X client.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/json/value.h"
#include "platform/process/clipboard_helper.h"
#include "support/brand_service.h"
#include "support/child_process.h"
#include "support/session_faults.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The desktop the session names, where the test command gives one
// (SESSION_DESKTOP, as XDG_CURRENT_DESKTOP): none, and so the Qt dialog,
// unless told; XFCE for GTK 3's.
const std::string kDesktop = testEnvironment("SESSION_DESKTOP");

// A Wayland session; withX: one that also names its Xwayland, as GNOME and
// KDE Wayland sessions do.
std::vector<std::string> sessionEnvironment(bool withX) {
  auto environment = baseEnvironment();
  for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) {
    environment.push_back(std::string(name) + "=" + testEnvironment(name));
  }
  if (!kDesktop.empty()) environment.push_back("XDG_CURRENT_DESKTOP=" + kDesktop);
  if (withX) environment.push_back("DISPLAY=" + testEnvironment("DISPLAY"));
  return environment;
}

// The dialog's node in the compositor's tree once it is there (and, unless
// told otherwise, focused).
JsonValue waitForDialog(bool focused = true) {
  const std::string filter =
      std::string(R"(.. | objects | select(.app_id? == "com.velmarine.local")") +
      (focused ? " and .focused)" : ")");
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string tree = runCommand({"swaymsg", "-r", "-t", "get_tree"}).output;
    const auto found = runCommand({"jq", "-c", filter}, tree);
    if (!found.output.empty()) return JsonValue::parse(found.output);
    std::this_thread::sleep_for(milliseconds(20));
  }
  return nullptr;
}

// A new virtual keyboard loses its first key to the keymap it announces, so
// it waits a moment before pressing.
void press(const char* key) {
  const CommandResult pressed = runCommand({"wtype", "-s", "150", "-k", key});
  EXPECT_EQ(pressed.status, 0) << key << ": " << pressed.output;
}

// A command to the compositor, which must take it.
void tellCompositor(const std::string& command) {
  const CommandResult told = runCommand({"swaymsg", command});
  EXPECT_EQ(told.status, 0) << command << ": " << told.output;
}

std::string waylandClipboard() { return runCommand({"wl-paste", "--no-newline"}).output; }
std::string xClipboard() {
  return runCommand({"xclip", "-o", "-selection", "clipboard", "-target", "UTF8_STRING"}).output;
}

void setClipboard(std::string_view text) { ASSERT_TRUE(spawnClipboardHelper({"wl-copy"}, text)); }

// The compositor lets X clients read the clipboard only while an X window has
// the focus; this one takes it back when the dialog closes.
struct XWindow {
  PtyChild child{"xmessage", sessionEnvironment(true), 80, {"-name", "x-client", "X client"}};
  XWindow() {
    const auto deadline = std::chrono::steady_clock::now() + seconds(10);
    while (std::chrono::steady_clock::now() < deadline &&
           runCommand({"swaymsg", "-t", "get_tree"}).output.find("\"x-client\"") ==
               std::string::npos) {
      std::this_thread::sleep_for(milliseconds(20));
    }
  }
};

}  // namespace

TEST(WaylandProgram, TheDialogIsANativeFocusedWaylandWindow) {
  for (const bool withX : {false, true}) {
    PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment(withX));
    const JsonValue dialog = waitForDialog();
    ASSERT_FALSE(dialog.is_null()) << withX << program.screen();
    EXPECT_EQ(dialog["shell"], "xdg_shell") << withX;
    EXPECT_EQ(dialog["name"], "Velmarine Local") << withX;
    EXPECT_EQ(dialog["focused"], true) << withX;
    press("Escape");
    EXPECT_EQ(program.finish(seconds(10)), 0) << withX << program.screen();
  }
}

TEST(WaylandProgram, PureWaylandEnterCopiesEscapeKeeps) {
  auto service = serviceOnBrandPort(respondWith(200, kProgramHealth));
  ASSERT_TRUE(service);
  const struct {
    const char* key;
    bool copies;
  } cases[] = {{"Return", true}, {"Escape", false}};
  for (const auto& c : cases) {
    setClipboard("kept from before");
    PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment(false));
    ASSERT_FALSE(waitForDialog().is_null()) << c.key << program.screen();
    press(c.key);
    ASSERT_EQ(program.finish(seconds(10)), 0) << c.key << program.screen();
    const std::string pasted = waylandClipboard();
    if (c.copies) {
      EXPECT_EQ(JsonValue::parse(pasted)["serviceVersion"], "3.1.0") << c.key;
    } else {
      EXPECT_EQ(pasted, "kept from before") << c.key;
    }
  }
}

TEST(WaylandProgram, XwaylandSessionCopiesForWaylandAndXClients) {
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
    PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment(true));
    ASSERT_FALSE(waitForDialog().is_null()) << c.row << program.screen();
    press(c.key);
    ASSERT_EQ(program.finish(seconds(10)), 0) << c.row << program.screen();
    const std::string wayland = waylandClipboard();
    // The X window takes the focus back as the dialog goes; until then the
    // compositor keeps the clipboard from X clients.
    std::string x;
    for (int tries = 0; tries < 50 && (x = xClipboard()) != wayland; ++tries) {
      std::this_thread::sleep_for(milliseconds(40));
    }
    EXPECT_EQ(x, wayland) << c.row << ": X and Wayland clients paste the same";
    if (c.reachable) {
      EXPECT_EQ(JsonValue::parse(wayland)["serviceReachable"].dump(), c.reachable) << c.row;
    } else {
      EXPECT_EQ(wayland, "kept from before") << c.row;
    }
  }
}

// Last, since it changes the compositor's rules for the rest of the session:
// new windows of ours no longer take the focus by themselves, so only the
// launcher's activation token can give it to the dialog.
TEST(WaylandProgram, TheLaunchersTokenBringsTheDialogToTheFront) {
  tellCompositor(R"(no_focus [app_id="com.velmarine.local"])");
  tellCompositor("focus_on_window_activation focus");
  const XWindow xClient;
  for (const bool withToken : {false, true}) {
    auto environment = sessionEnvironment(false);
    if (withToken) {
      const CommandResult token = runCommand({ACTIVATION_TOKEN_TOOL, "com.velmarine.local"});
      ASSERT_EQ(token.status, 0);
      environment.push_back("XDG_ACTIVATION_TOKEN=" +
                            token.output.substr(0, token.output.find('\n')));
    }
    // The compositor's window events over the dialog's whole life, from a
    // subscription known to be in place once a mark on the focused window
    // shows among them.
    auto watcherEnvironment = sessionEnvironment(false);
    watcherEnvironment.push_back("SWAYSOCK=" + testEnvironment("SWAYSOCK"));
    PtyChild events("swaymsg", watcherEnvironment, 80,
                    {"-r", "-m", "-t", "subscribe", R"(["window"])"});
    bool subscribed = false;
    for (int tries = 0; tries < 50 && !subscribed; ++tries) {
      tellCompositor("mark --add --toggle subscribed");
      subscribed = events.waitFor(R"("change": "mark")", milliseconds(200));
    }
    ASSERT_TRUE(subscribed) << events.screen();
    PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
    const JsonValue dialog = waitForDialog(/*focused=*/false);
    ASSERT_FALSE(dialog.is_null()) << withToken << program.screen();
    if (withToken) {
      EXPECT_FALSE(waitForDialog().is_null()) << "the token gives the dialog the focus";
      press("Escape");
      EXPECT_EQ(program.finish(seconds(10)), 0) << program.screen();
    } else {
      // Closed from outside once it is there, as a title bar's button does;
      // every focus it got in between is among the events before its close.
      tellCompositor(R"([app_id="com.velmarine.local"] kill)");
      EXPECT_EQ(program.finish(seconds(10)), 0) << program.screen();
      ASSERT_TRUE(events.waitFor(R"("change": "close")", seconds(10))) << events.screen();
      EXPECT_NE(events.screen().find(R"("change": "new")"), std::string::npos) << events.screen();
      EXPECT_EQ(events.screen().find(R"("change": "focus")"), std::string::npos)
          << "no token, no focus: " << events.screen();
    }
  }
}

// GTK 3's dialog, where a GTK desktop's Wayland session names itself (the
// test command sets SESSION_DESKTOP=XFCE): a native window of its own, GTK
// 3's; the launcher's token gives it the focus where new windows do not get
// it by themselves; the compositor's close (a title bar's button) is Close.
// Keys from the virtual keyboard reach GTK 3 but not its key bindings, a
// bare GtkMessageDialog's as well, so the compositor closes it here.
TEST(WaylandGtk3, TheLaunchersTokenFocusesItAndTheCompositorsCloseIsClose) {
  if (kDesktop.empty()) GTEST_SKIP() << "the Qt dialog's session";
  tellCompositor(R"(no_focus [app_id="com.velmarine.local"])");
  tellCompositor("focus_on_window_activation focus");
  const XWindow xClient;
  const auto nothing = nothingOnBrandPort();
  setClipboard("kept from before");
  const CommandResult token = runCommand({ACTIVATION_TOKEN_TOOL, "com.velmarine.local"});
  ASSERT_EQ(token.status, 0);
  auto environment = sessionEnvironment(false);
  environment.push_back("XDG_ACTIVATION_TOKEN=" + token.output.substr(0, token.output.find('\n')));
  PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
  const JsonValue dialog = waitForDialog();
  ASSERT_FALSE(dialog.is_null()) << "the token gives the dialog the focus" << program.screen();
  EXPECT_EQ(dialog["shell"], "xdg_shell");
  EXPECT_EQ(dialog["name"], "Velmarine Local");
  const std::string maps =
      runCommand({"cat", "/proc/" + std::to_string(dialog["pid"].get<int>()) + "/maps"}).output;
  EXPECT_NE(maps.find("libgtk-3.so"), std::string::npos);
  EXPECT_EQ(maps.find("libQt6"), std::string::npos);
  tellCompositor(R"([app_id="com.velmarine.local"] kill)");
  EXPECT_EQ(program.finish(seconds(10)), 0) << program.screen();
  EXPECT_EQ(program.screen(), "") << "nothing on standard error";
  EXPECT_EQ(waylandClipboard(), "kept from before");
}

// Faults under the dialog in the sway session; the compositor's end comes
// last, as it ends the session.
TEST(FaultsSway, SignalsAndTheDisplayClosingEndTheRunWithStatusZero) {
  const XWindow xClient;
  const FaultSession session{
      .environment = sessionEnvironment(true),
      .watchForDialog = [] { return [] { return !waitForDialog().is_null(); }; },
      .setClipboard = [](std::string_view text) { setClipboard(text); },
      .copy = [] { press("Return"); },
      .helper = "wl-copy",
      .clipboards = {{"a Wayland client", waylandClipboard},
                     {"an X client",
                      [] {
                        // Once the X window has the focus back.
                        std::string x;
                        for (int tries = 0; tries < 50 && (x = xClipboard()).empty(); ++tries) {
                          std::this_thread::sleep_for(milliseconds(40));
                        }
                        return x;
                      }}},
  };
  expectSignalsEndTheRunAsClose(session);
  // GTK 3's key bindings take no keys from the virtual keyboard (above).
  if (kDesktop.empty()) expectSignalsDuringCopyLeaveNoPart(session);
  expectTooFewDescriptorsEndWell(session);
  expectTheDisplayClosingEndsTheRun(session, displayServer(), /*atDialog=*/true);
}

// Sway draws window frames itself, so the dialog keeps drawing through
// shared memory: no GL driver is loaded for it.
TEST(WaylandProgram, WhereTheCompositorDrawsFramesNoGlIsLoaded) {
  PtyChild program(STATUS_CHECK_EXECUTABLE, sessionEnvironment(false));
  const JsonValue dialog = waitForDialog();
  ASSERT_FALSE(dialog.is_null()) << program.screen();
  const std::string maps =
      runCommand({"cat", "/proc/" + std::to_string(dialog["pid"].get<int>()) + "/maps"}).output;
  EXPECT_NE(maps.find("libQt6Widgets"), std::string::npos) << "the dialog's own process";
  EXPECT_EQ(maps.find("libEGL_mesa"), std::string::npos) << "no EGL driver loaded";
  press("Escape");
  EXPECT_EQ(program.finish(seconds(10)), 0) << program.screen();
}
