// The built program on the real X server the test command starts, with no
// window manager and no clipboard manager; the clipboard is read back with
// xclip after the program has exited.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/desktop/x_atom.h"
#include "platform/json/value.h"
#include "platform/process/clipboard_helper.h"
#include "support/brand_service.h"
#include "support/child_process.h"
#include "support/session_faults.h"

namespace {

using std::chrono::seconds;

std::vector<std::string> desktopEnvironment(const char* display = std::getenv("DISPLAY")) {
  auto environment = baseEnvironment();
  environment.push_back(std::string("DISPLAY=") + (display ? display : ""));
  // What a desktop session provides; spares the toolkit's warning about it.
  static const std::string runtime = [] {
    char dir[] = "/tmp/status-check-runtime-XXXXXX";
    return std::string(::mkdtemp(dir));
  }();
  environment.push_back("XDG_RUNTIME_DIR=" + runtime);
  return environment;
}

std::string clipboard(const char* target = "UTF8_STRING") {
  return runCommand({"xclip", "-o", "-selection", "clipboard", "-target", target}).output;
}

void setClipboard(const char* target, std::string_view text) {
  ASSERT_TRUE(
      spawnClipboardHelper({"xclip", "-selection", "clipboard", "-target", target, "-in"}, text));
}

// The dialog's window once it is mapped, or empty. Asked anew until then:
// xdotool's search ends with an X error when a window it walks goes away
// under it, as a starting toolkit's windows do.
std::string waitForDialog() {
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const auto found =
        runCommand({"xdotool", "search", "--onlyvisible", "--name", "^Velmarine Local$"});
    if (found.status == 0 && !found.output.empty()) {
      return found.output.substr(0, found.output.find('\n'));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

void pressKey(const std::string& window, const char* key) {
  const CommandResult pressed =
      runCommand({"xdotool", "windowfocus", "--sync", window, "key", key});
  EXPECT_EQ(pressed.status, 0) << key << ": " << pressed.output;
}

void screenshot(const std::string& window, const char* name) {
  const auto dir = std::filesystem::path(STATUS_CHECK_BUNDLE).parent_path() / "screenshots";
  std::filesystem::create_directories(dir);
  runCommand({"import", "-window", window, (dir / name).string()});
}

// True once a clipboard manager watches the clipboard: it reads a new
// owner's text as soon as the owner takes the clipboard (xfce4-clipman
// claims its own selection a moment before it watches). The owner here
// offers a short plain text, as any program would, so that the manager's
// copy of it is an ordinary one.
bool clipboardManagerWatches(std::chrono::milliseconds timeout) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const xcb_atom_t clipboard = xAtom(c, "CLIPBOARD");
  const xcb_atom_t targets = xAtom(c, "TARGETS");
  const xcb_atom_t texts[] = {xAtom(c, "UTF8_STRING"), xAtom(c, "text/plain;charset=utf-8"),
                              XCB_ATOM_STRING};
  const xcb_window_t window = xcb_generate_id(c);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool read = false;
  while (!read && !xcb_connection_has_error(c) && std::chrono::steady_clock::now() < deadline) {
    // Taken anew each turn: a manager that starts watching later sees only
    // later changes.
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_flush(c);
    const auto taken = std::chrono::steady_clock::now();
    while (!read && std::chrono::steady_clock::now() - taken < std::chrono::milliseconds(200)) {
      pollfd ready{xcb_get_file_descriptor(c), POLLIN, 0};
      ::poll(&ready, 1, 20);
      while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
          const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
          xcb_selection_notify_event_t answer{};
          answer.response_type = XCB_SELECTION_NOTIFY;
          answer.time = request->time;
          answer.requestor = request->requestor;
          answer.selection = request->selection;
          answer.target = request->target;
          answer.property = request->property;
          if (request->target == targets) {
            const xcb_atom_t offered[] = {targets, texts[0], texts[1], texts[2]};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                XCB_ATOM_ATOM, 32, 4, offered);
          } else if (std::find(std::begin(texts), std::end(texts), request->target) !=
                     std::end(texts)) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                request->target, 8, 5, "probe");
            read = true;
          } else {
            answer.property = XCB_ATOM_NONE;
          }
          xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                         reinterpret_cast<const char*>(&answer));
          xcb_flush(c);
        }
        std::free(event);
      }
    }
  }
  // Gone with a round trip, so the manager has the last answer first.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
  return read;
}

}  // namespace

TEST(DesktopProgram, ReadyDialogCopiesOnEnterAndTheCopyOutlivesTheProgram) {
  auto service = serviceOnBrandPort(respondWith(200, kProgramHealth));
  ASSERT_TRUE(service);
  setClipboard("image/png", "previous owner's picture");
  PtyChild program(STATUS_CHECK_EXECUTABLE, desktopEnvironment());
  const std::string window = waitForDialog();
  ASSERT_FALSE(window.empty()) << program.screen();
  EXPECT_EQ(runCommand({"xdotool", "getwindowname", window}).output, "Velmarine Local\n");
  // Docks find the desktop entry by the resource name, and draw the icon
  // from the sizes the window carries.
  EXPECT_EQ(runCommand({"xprop", "-id", window, "WM_CLASS"}).output,
            "WM_CLASS(STRING) = \"com.velmarine.local\", \"Velmarine Local\"\n");
  std::string icons;
  for (int tries = 0; tries < 100 && icons.find("Icon (128 x 128)") == std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    icons = runCommand({"xprop", "-id", window, "_NET_WM_ICON"}).output;
  }
  for (const char* size : {"16 x 16", "32 x 32", "48 x 48", "64 x 64", "128 x 128"}) {
    EXPECT_NE(icons.find(std::string("Icon (") + size + ")"), std::string::npos) << size;
  }
  screenshot(window, "ready.png");
  pressKey(window, "Return");
  ASSERT_EQ(program.finish(seconds(10)), 0) << program.screen();
  EXPECT_EQ(program.screen().find("[Enter/1]"), std::string::npos) << "no terminal dialog";

  const JsonValue report = JsonValue::parse(clipboard());
  EXPECT_EQ(report, JsonValue::parse(R"({"activeSessions":1,"application":"com.velmarine.local",
      "applicationVersion":")" STATUS_CHECK_VERSION R"(","formats":["pdf","docx"],
      "maxSessions":4,"network":"loopback-only","protocol":3,"serviceReachable":true,
      "serviceVersion":"3.1.0"})"));
  EXPECT_EQ(clipboard("text/plain;charset=utf-8"), clipboard());
  const std::string targets = clipboard("TARGETS");
  EXPECT_EQ(targets.find("image/png"), std::string::npos) << targets;
  EXPECT_NE(clipboard("image/png"), "previous owner's picture");
}

TEST(DesktopProgram, NotRespondingDialogEscapeKeepsTheClipboard) {
  const auto nothing = nothingOnBrandPort();
  setClipboard("UTF8_STRING", "kept from before");
  PtyChild program(STATUS_CHECK_EXECUTABLE, desktopEnvironment());
  const std::string window = waitForDialog();
  ASSERT_FALSE(window.empty()) << program.screen();
  screenshot(window, "not-responding.png");
  pressKey(window, "Escape");
  ASSERT_EQ(program.finish(seconds(10)), 0) << program.screen();
  EXPECT_EQ(clipboard(), "kept from before");
}

TEST(DesktopProgram, ClipboardHelperHoldsNothingOfTheProgram) {
  const auto nothing = nothingOnBrandPort();
  PtyChild program(STATUS_CHECK_EXECUTABLE, desktopEnvironment());
  const std::string window = waitForDialog();
  ASSERT_FALSE(window.empty()) << program.screen();
  pressKey(window, "Return");
  ASSERT_EQ(program.finish(seconds(10)), 0) << program.screen();
  ASSERT_EQ(JsonValue::parse(clipboard())["serviceReachable"], false);

  // The helper that now owns the selection: newest xclip in its own session.
  const std::string pid = runCommand({"pgrep", "-n", "-x", "xclip"}).output;
  ASSERT_FALSE(pid.empty());
  const std::filesystem::path proc = "/proc/" + pid.substr(0, pid.find('\n'));
  EXPECT_EQ(std::filesystem::read_symlink(proc / "cwd"), "/");
  for (const char* fd : {"fd/0", "fd/1", "fd/2"}) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(proc / fd, error);
    EXPECT_EQ(target.string().find("/dev/pts"), std::string::npos) << fd << " " << target;
  }
  std::ifstream stat(proc / "stat");
  std::string field;
  for (int i = 0; i < 7 && stat >> field; ++i) {
  }
  EXPECT_EQ(field, "0") << "no controlling terminal (tty_nr)";
}

TEST(DesktopProgram, UnopenableDisplayFallsBackToTheTerminal) {
  PtyChild program(STATUS_CHECK_EXECUTABLE, desktopEnvironment(":97"));
  ASSERT_TRUE(program.waitFor("[Esc/2]", seconds(10))) << program.screen();
  program.send("2");
  EXPECT_EQ(program.finish(seconds(10)), 0);
  EXPECT_EQ(program.screen().rfind("Velmarine Local: the X display \":97\" cannot be opened; "
                                   "showing the dialog here instead\r\n\r\n\x1b[1mVelmarine Local",
                                   0),
            0u)
      << "one line saying why, then the dialog: " << program.screen();
}

// Without its helper the report goes to the toolkit's own clipboard: a
// clipboard manager keeps it past the program's exit; without one, a line on
// standard error says it is lost.
// The same through GTK 3's clipboard, where the session names a GTK desktop.
TEST(DesktopProgram, MissingHelperFallsBackToTheToolkitClipboard) {
  const auto nothing = nothingOnBrandPort();
  for (const char* desktop : {"", "XFCE"}) {
    auto environment = desktopEnvironment();
    for (std::string& entry : environment) {
      if (entry.starts_with("PATH=")) entry = "PATH=/nonexistent";
    }
    if (*desktop) environment.push_back(std::string("XDG_CURRENT_DESKTOP=") + desktop);
    for (const bool manager : {false, true}) {
      std::unique_ptr<PtyChild> clipboardManager;
      if (manager) {
        clipboardManager = std::make_unique<PtyChild>("xfce4-clipman", desktopEnvironment());
        ASSERT_TRUE(clipboardManagerWatches(seconds(10))) << clipboardManager->screen();
      }
      setClipboard("UTF8_STRING", "kept from before");
      PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
      const std::string window = waitForDialog();
      ASSERT_FALSE(window.empty()) << desktop << program.screen();
      const bool gtk3 = runCommand({"cat", "/proc/" + std::to_string(program.pid()) + "/maps"})
                            .output.find("libgtk-3") != std::string::npos;
      EXPECT_EQ(gtk3, *desktop != '\0') << desktop << ": GTK 3's dialog only where named";
      pressKey(window, "Return");
      ASSERT_EQ(program.finish(seconds(15)), 0) << desktop << program.screen();
      const bool said = program.screen().find(
                            "could not be left on the clipboard (xclip: not found "
                            "on PATH") != std::string::npos;
      if (manager) {
        EXPECT_FALSE(said) << desktop << program.screen();
        // The manager puts the report back once it sees its owner gone.
        std::string pasted;
        const auto deadline = std::chrono::steady_clock::now() + seconds(5);
        while (!JsonValue::accept(pasted = clipboard()) &&
               std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(JsonValue::accept(pasted)) << desktop << ": clipboard: " << pasted;
        EXPECT_EQ(JsonValue::parse(pasted)["serviceReachable"], false);
      } else {
        EXPECT_TRUE(said) << desktop << program.screen();
      }
    }
  }
}

// The desktop's scale applies to the whole dialog alike: at scale 2 the same
// layout, twice as large.
TEST(DesktopProgram, TheLayoutFollowsTheDesktopScale) {
  const auto size = [](const char* scale) -> std::pair<int, int> {
    auto environment = desktopEnvironment();
    environment.push_back(std::string("QT_SCALE_FACTOR=") + scale);
    PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
    const std::string window = waitForDialog();
    if (window.empty()) return {0, 0};
    const std::string geometry =
        runCommand({"xdotool", "getwindowgeometry", "--shell", window}).output;
    const auto value = [&](const char* name) {
      const auto at = geometry.find(std::string(name) + "=");
      return at == std::string::npos ? 0 : std::stoi(geometry.substr(at + std::strlen(name) + 1));
    };
    screenshot(window, (std::string("not-responding-scale-") + scale + ".png").c_str());
    pressKey(window, "Escape");
    program.finish(seconds(10));
    return {value("WIDTH"), value("HEIGHT")};
  };
  const auto [width, height] = size("1");
  const auto [width2, height2] = size("2");
  ASSERT_GT(width, 0);
  ASSERT_GT(width2, 0);
  EXPECT_NEAR(width2, 2 * width, width / 10) << width << "x" << height;
  EXPECT_NEAR(height2, 2 * height, height / 5) << width2 << "x" << height2;
}

// The toolkit's own warnings are not the user's business: a session without
// XDG_RUNTIME_DIR (which the toolkit warns about) leaves the terminal blank.
TEST(DesktopProgram, NothingButTheDialogReachesTheTerminal) {
  auto environment = desktopEnvironment();
  std::erase_if(environment,
                [](const std::string& entry) { return entry.starts_with("XDG_RUNTIME_DIR="); });
  PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
  const std::string window = waitForDialog();
  ASSERT_FALSE(window.empty()) << program.screen();
  pressKey(window, "Escape");
  ASSERT_EQ(program.finish(seconds(10)), 0);
  EXPECT_EQ(program.screen(), "");
}

// Faults under the dialog on the bare X server; the server's end comes last,
// as it ends the session.
TEST(FaultsX11, SignalsAndTheDisplayClosingEndTheRunWithStatusZero) {
  const FaultSession session{
      .environment = desktopEnvironment(),
      .watchForDialog = [] { return [] { return !waitForDialog().empty(); }; },
      .setClipboard = [](std::string_view text) { setClipboard("UTF8_STRING", text); },
      .copy = [] { pressKey(waitForDialog(), "Return"); },
      .helper = "xclip",
      .clipboards = {{"an X client", [] { return clipboard(); }}},
  };
  expectSignalsEndTheRunAsClose(session);
  expectSignalsDuringCopyLeaveNoPart(session);
  expectTooFewDescriptorsEndWell(session);
  expectTheDisplayClosingEndsTheRun(session, displayServer(), /*atDialog=*/true);
}

// A locked-down account: fontconfig finds no cache it can read or write and
// says so on descriptor 2 itself, past every message hook.
TEST(DesktopProgram, FontconfigsOwnLinesNeverReachStandardError) {
  char dir[] = "/tmp/status-check-fonts-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::filesystem::path config = std::filesystem::path(dir) / "fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts</dir>"
                           "<cachedir>/proc/no-cache-here</cachedir></fontconfig>\n";
  auto environment = desktopEnvironment();
  environment.push_back("FONTCONFIG_FILE=" + config.string());
  PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
  const std::string window = waitForDialog();
  ASSERT_FALSE(window.empty()) << program.screen();
  pressKey(window, "Escape");
  ASSERT_EQ(program.finish(seconds(10)), 0);
  EXPECT_EQ(program.screen(), "");
  std::filesystem::remove_all(dir);
}
