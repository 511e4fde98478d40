#include "platform/backends.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/bundle.h"
#include "platform/clipboard_helper.h"
#include "platform/desktop/desktop_plugin.h"
#include "platform/http/http_client.h"
#include "platform/terminal_dialog.h"

namespace {

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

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
  const auto plugin = *bundle / "Contents" / "PlugIns" / kDesktopPluginFile;
  // Never unloaded: the toolkit stays in use until the process ends.
  void* library = ::dlopen(plugin.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!library) return platform;
  const auto open = reinterpret_cast<OpenDesktopFunction>(::dlsym(library, kOpenDesktopSymbol));
  if (!open) return platform;
  const DesktopSession session = open(platform, bundle->c_str());
  if (session == DesktopSession::none) return platform;
  platform.writeClipboard = [command = session == DesktopSession::x11 ? x11ClipboardCommand()
                                                                      : waylandClipboardCommand()](
                                std::string_view text) { spawnClipboardHelper(command, text); };
  return platform;
}
