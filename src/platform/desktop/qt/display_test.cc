// The built program's Qt dialog in the headless Wayland session the test
// command starts: drawn through shared memory, so that no GL stack is loaded,
// unless the user chose a buffer integration; and nothing on the terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/json/value.h"
#include "support/brand_service.h"
#include "support/child_process.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The dialog's node in the compositor's tree once it is there.
JsonValue waitForDialog() {
  const auto deadline = std::chrono::steady_clock::now() + seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string tree = runCommand({"swaymsg", "-r", "-t", "get_tree"}).output;
    const auto found = runCommand(
        {"jq", "-c", R"(.. | objects | select(.app_id? == "com.velmarine.local"))"}, tree);
    if (!found.output.empty()) return JsonValue::parse(found.output);
    std::this_thread::sleep_for(milliseconds(20));
  }
  return nullptr;
}

std::string mapsOf(int pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::ostringstream text;
  text << maps.rdbuf();
  return text.str();
}

// What a GL client loads: the drivers behind the dispatch libraries, and the
// toolkit's EGL buffer integration. The dispatch libraries themselves
// (libEGL.so.1, libGLX.so.0, libOpenGL.so.0, libGLdispatch.so.0) are link
// dependencies of the toolkit's GUI library, in every program that uses it,
// and start no driver.
constexpr const char* kGlStack[] = {
    "libEGL_",
    "libGLX_",
    "_dri.so",
    "libgbm.",
    "libglapi.",
    "libLLVM",
    "libwayland-egl",
    "libQt6OpenGL.",
    "EglClientHwIntegration",
    "wayland-graphics-integration-client/",
};

}  // namespace

TEST(WaylandQtDialog, DrawsThroughSharedMemoryUnlessTheUserChoseOtherwise) {
  auto service = serviceOnBrandPort(respondWith(200, kProgramHealth));
  ASSERT_TRUE(service);
  const struct {
    const char* row;
    const char* integration;  // QT_WAYLAND_CLIENT_BUFFER_INTEGRATION, or nullptr: unset
    bool gl;
  } cases[] = {
      {"no integration chosen", nullptr, false},
      {"the user's choice kept", "wayland-egl", true},
  };
  for (const auto& c : cases) {
    auto environment = baseEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DISPLAY"}) {
      environment.push_back(std::string(name) + "=" + testEnvironment(name));
    }
    if (c.integration) {
      environment.push_back(std::string("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=") + c.integration);
    }
    PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
    const JsonValue dialog = waitForDialog();
    ASSERT_FALSE(dialog.is_null()) << c.row << program.screen();
    EXPECT_EQ(dialog["shell"], "xdg_shell") << c.row;
    // Read while the dialog is up: it has drawn its first frame by now.
    const std::string maps = mapsOf(dialog["pid"].get<int>());
    ASSERT_NE(maps.find("libQt6WaylandClient"), std::string::npos) << c.row;
    if (c.gl) {
      EXPECT_NE(maps.find("libqt-plugin-wayland-egl.so"), std::string::npos) << c.row;
    } else {
      for (const char* library : kGlStack) {
        EXPECT_EQ(maps.find(library), std::string::npos) << c.row << ": " << library;
      }
    }
    runCommand({"wtype", "-s", "150", "-k", "Escape"});
    ASSERT_EQ(program.finish(seconds(10)), 0) << c.row << program.screen();
    if (!c.gl) {
      EXPECT_EQ(program.screen(), "") << c.row << ": nothing on the terminal";
    }
  }
}
