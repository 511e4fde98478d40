// The Qt dialog where it is the fallback on a GTK desktop, under Xfce's own
// window manager and settings daemon (xfwm4, xfsettingsd) on a private X
// server, which the test command starts: Qt's GTK 3 theme gives it the
// desktop's palette and font, read from the real window; on other desktops
// nothing of GTK is loaded. A bundle with the Qt module alone, so that Qt
// serves whichever module the desktop would get first.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/desktop/x_atom.h"
#include "platform/process/clipboard_helper.h"
#include "support/child_process.h"
#include "support/program_view.h"
#include "support/session_faults.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A copy of the bundle with no desktop module but Qt's; removed with it.
struct QtOnlyBundle {
  std::filesystem::path copy =
      std::filesystem::temp_directory_path() / ("status-qt-bundle-" + std::to_string(::getpid()));
  std::filesystem::path executable;
  QtOnlyBundle() {
    std::filesystem::remove_all(copy);
    std::filesystem::create_directories(copy);
    const auto bundle = copy / std::filesystem::path(STATUS_CHECK_BUNDLE).filename();
    std::filesystem::copy(STATUS_CHECK_BUNDLE, bundle, std::filesystem::copy_options::recursive);
    for (const auto& module :
         std::filesystem::directory_iterator(bundle / "Contents" / "PlugIns")) {
      if (module.path().filename() != "libstatus-desktop-qt.so") {
        std::filesystem::remove(module.path());
      }
    }
    executable = bundle / std::filesystem::relative(STATUS_CHECK_EXECUTABLE, STATUS_CHECK_BUNDLE);
  }
  ~QtOnlyBundle() { std::filesystem::remove_all(copy); }
};

std::vector<std::string> desktopEnvironment(const std::string& currentDesktop) {
  auto environment = baseEnvironment();
  std::erase_if(environment, [](const std::string& entry) { return entry.starts_with("HOME="); });
  for (const char* name : {"DISPLAY", "HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"}) {
    environment.push_back(std::string(name) + "=" + testEnvironment(name));
  }
  if (!currentDesktop.empty()) environment.push_back("XDG_CURRENT_DESKTOP=" + currentDesktop);
  return environment;
}

// The settings the daemon serves over XSETTINGS, as their owner's window
// holds them.
std::string servedSettings() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  std::string settings;
  const xcb_atom_t selection = xAtom(c, "_XSETTINGS_S0");
  const xcb_atom_t property = xAtom(c, "_XSETTINGS_SETTINGS");
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  if (owner && owner->owner != XCB_NONE) {
    xcb_get_property_reply_t* value = xcb_get_property_reply(
        c, xcb_get_property(c, 0, owner->owner, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
        nullptr);
    if (value) {
      settings.assign(static_cast<const char*>(xcb_get_property_value(value)),
                      xcb_get_property_value_length(value));
    }
    std::free(value);
  }
  std::free(owner);
  xcb_disconnect(c);
  return settings;
}

// Sets the theme and the font as Xfce's settings dialog does, and waits
// until the settings daemon serves them.
void setDesktopLook(const std::string& theme, const std::string& font) {
  for (const auto& [property, value] :
       {std::pair{"/Net/ThemeName", theme}, {"/Gtk/FontName", font}}) {
    const CommandResult set = runCommand(
        {"xfconf-query", "-c", "xsettings", "-p", property, "-n", "-t", "string", "-s", value});
    ASSERT_EQ(set.status, 0) << property << ": " << set.output;
  }
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  std::string served;
  while ((served = servedSettings()).find(theme) == std::string::npos ||
         served.find(font) == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the daemon serves " << theme;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

// The dialog's window once it is mapped, or empty.
std::string waitForDialog() {
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const auto found =
        runCommand({"xdotool", "search", "--onlyvisible", "--name", "^Velmarine Local$"});
    if (found.status == 0 && !found.output.empty()) {
      return found.output.substr(0, found.output.find('\n'));
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  return "";
}

struct Shown {
  std::string libraries;
  int width = 0;
  int height = 0;
  long darkPixels = -1;  // of the dark theme's window colour
};

// Adwaita-dark's window background, as Qt's GTK 3 theme takes it.
constexpr const char* kDarkWindow = "#323232";

// The dialog as this desktop shows it, then Escape.
Shown showDialog(const QtOnlyBundle& bundle, const std::string& currentDesktop) {
  Shown shown;
  PtyChild program(bundle.executable, desktopEnvironment(currentDesktop));
  const std::string window = waitForDialog();
  EXPECT_FALSE(window.empty()) << currentDesktop << ": " << program.screen();
  if (window.empty()) return shown;
  shown.libraries = loadedLibraries(bundle.executable);
  const CommandResult geometry = runCommand({"xdotool", "getwindowgeometry", "--shell", window});
  for (const char* key : {"WIDTH=", "HEIGHT="}) {
    const auto at = geometry.output.find(key);
    const int value =
        at == std::string::npos ? 0 : std::atoi(geometry.output.c_str() + at + std::strlen(key));
    (key[0] == 'W' ? shown.width : shown.height) = value;
  }
  // Once the window has been drawn.
  const auto picture = std::filesystem::temp_directory_path() / "status-qt-gtk-desktop.png";
  for (int shots = 0; shots < 10; ++shots) {
    runCommand({"import", "-window", window, picture.string()});
    shown.darkPixels = pixelsOf(picture, kDarkWindow);
    if (pixelsOf(picture, "#000000") < shown.width * shown.height / 2) break;
    std::this_thread::sleep_for(milliseconds(50));
  }
  std::filesystem::remove(picture);
  const CommandResult pressed =
      runCommand({"xdotool", "windowfocus", "--sync", window, "key", "Escape"});
  EXPECT_EQ(pressed.status, 0) << pressed.output;
  EXPECT_EQ(program.finish(seconds(10)), 0) << currentDesktop << program.screen();
  EXPECT_EQ(program.screen(), "") << currentDesktop << ": nothing on standard error";
  return shown;
}

}  // namespace

// On a GTK desktop the Qt dialog takes the desktop's palette (a dark theme
// makes it dark) and font (a larger one makes it taller) through Qt's GTK 3
// theme; on KDE, LXQt, sway and a desktop that names none (openbox's), the
// same settings served, nothing of GTK is loaded and it stays as it was.
TEST(QtOnGtkDesktop, TheDesktopsPaletteAndFontOnGtkDesktopsOnly) {
  const QtOnlyBundle bundle;
  setDesktopLook("Adwaita-dark", "DejaVu Serif 14");
  const Shown kde = showDialog(bundle, "KDE");
  const struct {
    const char* row;
    const char* currentDesktop;
    const char* theme;
    bool gtkTheme;  // GTK 3 loaded, the desktop's font and palette
    bool dark;
  } cases[] = {
      {"XFCE, Adwaita-dark", "XFCE", "Adwaita-dark", true, true},
      {"XFCE, Adwaita", "XFCE", "Adwaita", true, false},
      {"X-Cinnamon, Adwaita-dark", "X-Cinnamon", "Adwaita-dark", true, true},
      {"MATE, Adwaita-dark", "MATE", "Adwaita-dark", true, true},
      {"Budgie:GNOME, Adwaita-dark", "Budgie:GNOME", "Adwaita-dark", true, true},
      {"KDE, Adwaita-dark", "KDE", "Adwaita-dark", false, false},
      {"LXQt, Adwaita-dark", "LXQt", "Adwaita-dark", false, false},
      {"sway, Adwaita-dark", "sway", "Adwaita-dark", false, false},
      {"none, Adwaita-dark", "", "Adwaita-dark", false, false},
  };
  for (const auto& c : cases) {
    setDesktopLook(c.theme, "DejaVu Serif 14");
    const Shown shown = showDialog(bundle, c.currentDesktop);
    ASSERT_GT(shown.height, 0) << c.row;
    const long area = static_cast<long>(shown.width) * shown.height;
    EXPECT_EQ(shown.libraries.find("libgtk-3.so") != std::string::npos, c.gtkTheme) << c.row;
    EXPECT_EQ(shown.libraries.find("libqgtk3.so") != std::string::npos, c.gtkTheme) << c.row;
    if (c.dark) {
      EXPECT_GT(shown.darkPixels, area / 2) << c.row << ": the dark theme's window colour";
    } else {
      EXPECT_LT(shown.darkPixels, area / 10) << c.row << ": a light window";
    }
    if (c.gtkTheme) {
      EXPECT_GT(shown.height * 10, kde.height * 13)
          << c.row << ": the desktop's 14 pt font, " << shown.height << " px high beside "
          << kde.height << " under KDE";
    } else {
      EXPECT_EQ(shown.height, kde.height) << c.row << ": Qt's own font";
      EXPECT_EQ(shown.width, kde.width) << c.row;
    }
  }
}

// Faults under the Qt dialog with GTK 3 loaded beside it: GTK's own display
// connection breaks with Qt's, and GTK would end the process itself. The
// X server's end comes last, as it ends the session.
TEST(FaultsQtOnGtkDesktop, SignalsAndTheDisplayClosingEndTheRunWithStatusZero) {
  const QtOnlyBundle bundle;
  setDesktopLook("Adwaita-dark", "DejaVu Serif 14");
  const FaultSession session{
      .environment = desktopEnvironment("XFCE"),
      .watchForDialog = [] { return [] { return !waitForDialog().empty(); }; },
      .setClipboard =
          [](std::string_view text) {
            ASSERT_TRUE(spawnClipboardHelper({"xclip", "-selection", "clipboard", "-in"}, text));
          },
      .copy =
          [] {
            runCommand({"xdotool", "windowfocus", "--sync", waitForDialog(), "key", "Return"});
          },
      .helper = "xclip",
      .keepsToolkitClipboard = true,  // xfsettingsd's clipboard manager
      .clipboards = {{"an X client",
                      [] {
                        return runCommand({"xclip", "-o", "-selection", "clipboard", "-target",
                                           "UTF8_STRING"})
                            .output;
                      }}},
      .executable = bundle.executable,
  };
  expectSignalsEndTheRunAsClose(session);
  expectSignalsDuringCopyLeaveNoPart(session);
  expectTooFewDescriptorsEndWell(session);
  expectTheDisplayClosingEndsTheRun(session, displayServer(), /*atDialog=*/true);
}
