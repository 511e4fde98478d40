// The built program under a headless weston, which draws no window frames:
// the Qt dialog draws its own, so that it can be moved and closed with the
// mouse. The Wayland library's own trace shows the window's size.
#include <gtest/gtest.h>

#include <csignal>

#include "support/child_process.h"
#include "support/wayland_trace.h"

namespace {

using std::chrono::seconds;

// The window's size once the dialog has drawn it.
WindowSize dialogWindow(bool userChoseBuffers) {
  auto environment = baseEnvironment();
  for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"}) {
    environment.push_back(std::string(name) + "=" + testEnvironment(name));
  }
  environment.push_back("WAYLAND_DEBUG=client");
  if (userChoseBuffers) environment.push_back("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none");
  PtyChild program(STATUS_CHECK_EXECUTABLE, environment);
  // The window's geometry comes before its first buffer.
  EXPECT_TRUE(program.waitFor("create_buffer(", seconds(10))) << userChoseBuffers;
  program.signal(SIGTERM);
  EXPECT_EQ(program.finish(seconds(10)), 0) << userChoseBuffers;
  return lastWindowGeometry(program.screen());
}

}  // namespace

TEST(WestonProgram, TheQtDialogDrawsItsOwnFrame) {
  // Shared-memory buffers chosen by the user leave Qt's frame out: the box alone.
  const WindowSize box = dialogWindow(true);
  const WindowSize framed = dialogWindow(false);
  ASSERT_GT(box.height, 0);
  EXPECT_GE(framed.width, box.width);
  EXPECT_GE(framed.height, box.height + 20)
      << "a title bar above the box: " << framed.width << "x" << framed.height << " around "
      << box.width << "x" << box.height;
}
