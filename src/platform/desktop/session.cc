#include "platform/desktop/session.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/clipboard_helper.h"
#include "platform/process/descriptors.h"
#include "platform/process/environment.h"
#include "platform/process/notice.h"

namespace {

// Either toolkit holds about a dozen descriptors at its dialog and up to 17
// while it starts (the display, its event descriptors, shared memory,
// fontconfig's files); twice that leaves room.
constexpr int kToolkitDescriptors = 34;

struct KnownDesktop {
  std::string_view name;  // as XDG_CURRENT_DESKTOP lists it
  DesktopToolkit toolkit;
};

constexpr KnownDesktop kKnownDesktops[] = {
    {"GNOME", DesktopToolkit::gtk},   {"KDE", DesktopToolkit::qt},
    {"LXQt", DesktopToolkit::qt},     {"X-Cinnamon", DesktopToolkit::gtk3},
    {"XFCE", DesktopToolkit::gtk3},   {"MATE", DesktopToolkit::gtk3},
    {"Budgie", DesktopToolkit::gtk3}, {"Unity", DesktopToolkit::gtk3},
    {"LXDE", DesktopToolkit::gtk3},
};

std::optional<DesktopToolkit> desktopsOwnToolkit(std::string_view currentDesktop) {
  while (!currentDesktop.empty()) {
    const auto end = currentDesktop.find(':');
    const auto entry = currentDesktop.substr(0, end);
    for (const KnownDesktop& known : kKnownDesktops) {
      if (entry == known.name) return known.toolkit;
    }
    if (end == std::string_view::npos) break;
    currentDesktop.remove_prefix(end + 1);
  }
  return std::nullopt;
}

const char* moduleFile(DesktopToolkit toolkit) {
  switch (toolkit) {
    case DesktopToolkit::gtk:
      return kGtkModuleFile;
    case DesktopToolkit::gtk3:
      return kGtk3ModuleFile;
    case DesktopToolkit::qt:
      break;
  }
  return kQtModuleFile;
}

std::string describe(const UnusableDisplay& display, const PlatformTexts& texts) {
  const auto text = [&]() -> std::string_view {
    switch (display.problem) {
      case DisplayProblem::cannotOpen:
        return texts.xCannotOpen;
      case DisplayProblem::noRuntimeDirectory:
        return texts.waylandNoRuntimeDirectory;
      case DisplayProblem::refused:
        return texts.waylandRefused;
      case DisplayProblem::toolkitPluginMissing:
        return texts.waylandToolkitPluginMissing;
    }
    return texts.xCannotOpen;
  }();
  return fillIn(text, {display.name});
}

// The code is an errno value for systemError, but a plain number to print for failed.
std::string describe(const HelperFailure& failure, std::string_view helper,
                     const PlatformTexts& texts) {
  using Kind = HelperFailure::Kind;
  switch (failure.kind) {
    case Kind::notFound:
      return fillIn(texts.helperNotFound, {helper});
    case Kind::systemError:
      return fillIn(texts.helperSystemError, {helper, std::strerror(failure.code)});
    case Kind::failed:
      return fillIn(texts.helperFailed, {helper, std::to_string(failure.code)});
    case Kind::killed:
      return fillIn(texts.helperKilled, {helper});
    case Kind::unwaitable:
      return fillIn(texts.helperUnwaitable, {helper});
    case Kind::noAnswer:
      return fillIn(texts.helperNoAnswer, {helper});
    case Kind::tookPart:
      return fillIn(texts.helperTookPart, {helper});
  }
  return fillIn(texts.helperKilled, {helper});
}

}  // namespace

ToolkitOrder toolkitOrder(std::string_view currentDesktop, bool waylandNamed) {
  using enum DesktopToolkit;
  switch (desktopsOwnToolkit(currentDesktop).value_or(qt)) {
    case gtk:
      // On X11 the GNOME module shows its alert only once it can draw there;
      // until then Qt, which mutter frames itself.
      return waylandNamed ? ToolkitOrder{gtk, qt, gtk3} : ToolkitOrder{qt, gtk, gtk3};
    case gtk3:
      // Qt takes the desktop's font and palette through its GTK theme;
      // libadwaita ignores the desktop's theme.
      return {gtk3, qt, gtk};
    case qt:
      break;
  }
  return {qt, gtk3, gtk};
}

bool mayStartAfter(DesktopToolkit toolkit, StartedGtk started) {
  switch (toolkit) {
    case DesktopToolkit::gtk:
      return started != StartedGtk::gtk3;
    case DesktopToolkit::gtk3:
      return started != StartedGtk::gtk4;
    case DesktopToolkit::qt:
      // On GNOME, the only desktop where GTK 4 comes before Qt, Qt loads
      // its GTK 3 platform theme, which starts GTK 3; it prefers a theme
      // plugin to any built-in theme the environment names.
      return started != StartedGtk::gtk4;
  }
  return true;
}

std::optional<DesktopBackend> openDesktop(Platform& platform, const std::filesystem::path& bundle,
                                          const ToolkitOrder& toolkits,
                                          const PlatformTexts& texts) {
  if (!descriptorsFree(kToolkitDescriptors)) {
    tellUser(fillIn(texts.tooFewDescriptors, {std::to_string(kToolkitDescriptors)}));
    return std::nullopt;
  }
  dropLibraryStandardError();
  std::string loadErrors;
  // What the modules found wrong with each named display, one entry a kind.
  std::vector<UnusableDisplay> unusable;
  const auto ruledOut = [&unusable](DesktopSession kind) {
    for (const UnusableDisplay& display : unusable) {
      // A missing toolkit plugin rules the display out for that toolkit only.
      if (display.kind == kind && display.problem != DisplayProblem::toolkitPluginMissing) {
        return true;
      }
    }
    return false;
  };
  // A module that could not use the display may have started its GTK all
  // the same; the other GTK would then meet its types and fail in ways no
  // module can catch, so the modules that would start it are passed over.
  StartedGtk started = StartedGtk::none;
  for (const DesktopToolkit toolkit : toolkits) {
    if ((!named("WAYLAND_DISPLAY") || ruledOut(DesktopSession::wayland)) &&
        (!named("DISPLAY") || ruledOut(DesktopSession::x11))) {
      break;
    }
    if (!mayStartAfter(toolkit, started)) continue;
    const auto module = bundle / "Contents" / "PlugIns" / moduleFile(toolkit);
    // Never unloaded: the toolkit stays in use until the process ends.
    void* library = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
    const auto open =
        library ? reinterpret_cast<OpenDesktopFunction>(::dlsym(library, kOpenDesktopSymbol))
                : nullptr;
    if (!open) {
      const char* error = ::dlerror();
      if (!loadErrors.empty()) loadErrors += texts.reasonSeparator;
      loadErrors += error ? error : kOpenDesktopSymbol;
      continue;
    }
    DesktopBackend desktop;
    desktop.displayClosed = [line = texts.displayClosed] {
      tellUser(line);
      ::_exit(0);
    };
    open(platform, bundle.c_str(), &desktop);
    if (desktop.session != DesktopSession::none) return desktop;
    if (desktop.startedGtk != StartedGtk::none) started = desktop.startedGtk;
    for (UnusableDisplay& found : desktop.unusable) {
      std::erase_if(unusable, [&](const UnusableDisplay& u) { return u.kind == found.kind; });
      unusable.push_back(std::move(found));
    }
  }
  if (unusable.empty()) {
    tellUser(fillIn(texts.desktopNotLoaded, {loadErrors}));
    return std::nullopt;
  }
  // Wayland first, as the modules try it.
  std::stable_partition(unusable.begin(), unusable.end(),
                        [](const UnusableDisplay& u) { return u.kind == DesktopSession::wayland; });
  std::string reasons;
  for (const UnusableDisplay& display : unusable) {
    if (!reasons.empty()) reasons += texts.reasonSeparator;
    reasons += describe(display, texts);
  }
  tellUser(fillIn(texts.displaysUnusable, {reasons}));
  return std::nullopt;
}

void writeDesktopClipboard(const DesktopBackend& desktop, std::string_view text,
                           const PlatformTexts& texts) {
  const auto command =
      desktop.session == DesktopSession::x11 ? x11ClipboardCommand() : waylandClipboardCommand();
  HelperFailure why{};
  // The helper goes first and the toolkit's clipboard is only the fallback. The user hears of the
  // helper's failure only when both have failed.
  if (spawnClipboardHelper(command, text, &why)) return;
  if (desktop.keepOnToolkitClipboard(text)) return;
  tellUser(fillIn(texts.clipboardLost, {describe(why, command.front(), texts)}));
}
