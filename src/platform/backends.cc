/*
 * Fills the platform's slots in two steps: the terminal version comes first, complete in itself,
 * and stands unless openDesktop returns a session. Only then is the clipboard slot replaced here,
 * by a closure that holds that session.
 */
#include "platform/backends.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/desktop/session.h"
#include "platform/http/http_client.h"
#include "platform/process/bundle.h"
#include "platform/process/environment.h"
#include "platform/terminal/dialog.h"

Platform terminalPlatform(std::optional<std::filesystem::path> bundle, const PlatformTexts& texts) {
  return Platform{
      .activate = [] {},
      .bundleShortVersion = [bundle = std::move(bundle)]() -> std::optional<std::string> {
        if (!bundle) return std::nullopt;
        return bundleInfoString(*bundle, "CFBundleShortVersionString");
      },
      .startRequest = startHttpRequest,
      .runDialog =
          [texts](const DialogContents& contents) {
            return runTerminalDialog(contents, texts, STDIN_FILENO, STDOUT_FILENO);
          },
      .writeClipboard = [texts](std::string_view text) { writeTerminalClipboard(text, texts); },
  };
}

Platform chooseBackend(const PlatformTexts& texts) {
  const auto bundle = mainBundlePath();
  Platform platform = terminalPlatform(bundle, texts);
  // Either display variable will do, but the bundle is a must, since its path is passed to
  // openDesktop.
  if (!bundle || (!named("DISPLAY") && !named("WAYLAND_DISPLAY"))) return platform;
  const char* currentDesktop = std::getenv("XDG_CURRENT_DESKTOP");
  const auto toolkits =
      toolkitOrder(currentDesktop ? currentDesktop : "", named("WAYLAND_DISPLAY"));
  if (auto desktop = openDesktop(platform, *bundle, toolkits, texts)) {
    // The session moves into the closure and so lives as long as the slot; texts is copied, as the
    // caller's reference may end sooner.
    platform.writeClipboard = [desktop = std::move(*desktop), texts](std::string_view text) {
      writeDesktopClipboard(desktop, text, texts);
    };
  }
  return platform;
}
