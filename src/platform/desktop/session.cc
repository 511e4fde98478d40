#include "platform/desktop/session.h"

#include <dlfcn.h>

#include <string>

#include "platform/process/clipboard_helper.h"
#include "platform/process/notice.h"

std::optional<DesktopBackend> openDesktop(Platform& platform, const std::filesystem::path& bundle) {
  const auto plugin = bundle / "Contents" / "PlugIns" / kDesktopPluginFile;
  // Never unloaded: the toolkit stays in use until the process ends.
  void* library = ::dlopen(plugin.c_str(), RTLD_LAZY | RTLD_LOCAL);
  const auto open =
      library ? reinterpret_cast<OpenDesktopFunction>(::dlsym(library, kOpenDesktopSymbol))
              : nullptr;
  if (!open) {
    const char* error = ::dlerror();
    tellUser("the desktop dialog cannot be loaded (" +
             std::string(error ? error : "no entry point") + "); showing it here instead");
    return std::nullopt;
  }
  DesktopBackend desktop;
  open(platform, bundle.c_str(), &desktop);
  if (desktop.session == DesktopSession::none) {
    tellUser(desktop.unusable + "; showing the dialog here instead");
    return std::nullopt;
  }
  return desktop;
}

void writeDesktopClipboard(const DesktopBackend& desktop, std::string_view text) {
  const auto command =
      desktop.session == DesktopSession::x11 ? x11ClipboardCommand() : waylandClipboardCommand();
  std::string why;
  if (spawnClipboardHelper(command, text, &why)) return;
  if (desktop.keepOnToolkitClipboard(text)) return;
  tellUser("the diagnostics report could not be left on the clipboard (" + why +
           ", and no clipboard manager keeps it after this program ends)");
}
