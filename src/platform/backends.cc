#include "platform/backends.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/bundle.h"
#include "platform/clipboard_helper.h"
#include "platform/desktop/desktop_plugin.h"
#include "platform/environment.h"
#include "platform/http/http_client.h"
#include "platform/notice.h"
#include "platform/terminal_dialog.h"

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
  const auto open =
      library ? reinterpret_cast<OpenDesktopFunction>(::dlsym(library, kOpenDesktopSymbol))
              : nullptr;
  if (!open) {
    const char* error = ::dlerror();
    tellUser("the desktop dialog cannot be loaded (" +
             std::string(error ? error : "no entry point") + "); showing it here instead");
    return platform;
  }
  DesktopBackend desktop;
  open(platform, bundle->c_str(), &desktop);
  if (desktop.session == DesktopSession::none) {
    tellUser(desktop.unusable + "; showing the dialog here instead");
    return platform;
  }
  platform.writeClipboard = [desktop = std::move(desktop)](std::string_view text) {
    const auto command =
        desktop.session == DesktopSession::x11 ? x11ClipboardCommand() : waylandClipboardCommand();
    std::string why;
    if (spawnClipboardHelper(command, text, &why)) return;
    if (desktop.keepOnToolkitClipboard(text)) return;
    tellUser("the diagnostics report could not be left on the clipboard (" + why +
             ", and no clipboard manager keeps it after this program ends)");
  };
  return platform;
}
