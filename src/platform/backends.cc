#include "platform/backends.h"

#include <unistd.h>

#include "platform/desktop/session.h"
#include "platform/http/http_client.h"
#include "platform/process/bundle.h"
#include "platform/process/environment.h"
#include "platform/terminal/dialog.h"

Platform terminalPlatform(std::optional<std::filesystem::path> bundle) {
  return Platform{
      .activate = [] {},
      .bundleShortVersion = [bundle = std::move(bundle)]() -> std::optional<std::string> {
        if (!bundle) return std::nullopt;
        return bundleInfoString(*bundle, "CFBundleShortVersionString");
      },
      .startRequest = startHttpRequest,
      .runDialog =
          [](const DialogContents& contents) {
            return runTerminalDialog(contents, STDIN_FILENO, STDOUT_FILENO);
          },
      .writeClipboard = writeTerminalClipboard,
  };
}

Platform chooseBackend() {
  const auto bundle = mainBundlePath();
  Platform platform = terminalPlatform(bundle);
  if (!bundle || (!named("DISPLAY") && !named("WAYLAND_DISPLAY"))) return platform;
  if (auto desktop = openDesktop(platform, *bundle)) {
    platform.writeClipboard = [desktop = std::move(*desktop)](std::string_view text) {
      writeDesktopClipboard(desktop, text);
    };
  }
  return platform;
}
