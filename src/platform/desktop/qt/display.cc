#include "platform/desktop/qt/display.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <cstdlib>

#include "brand/product_brand.h"
#include "platform/desktop/display_check.h"
#include "platform/desktop/display_loss.h"
#include "platform/desktop/qt/icons.h"
#include "platform/desktop/qt/startup.h"
#include "platform/desktop/qt/text.h"
#include "platform/process/environment.h"
#include "platform/process/thread_signals.h"

namespace {

std::optional<DisplayProblem> qtWaylandProblem() {
  if (auto problem = waylandProblem()) return problem;
  // Qt aborts on a platform it has no plugin for, so check before choosing it.
  const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms/libqwayland-generic.so");
  if (!QFileInfo::exists(plugin)) return DisplayProblem::toolkitPluginMissing;
  return std::nullopt;
}

void prepareWaylandToolkit() {
  // A widget dialog draws in software: shared-memory buffers spare loading
  // a GL stack the window would never use, unless the user chose otherwise.
  // They also leave the window without the frame Qt draws itself, so only
  // where the compositor draws one.
  if (waylandCompositorDrawsFrames()) ::setenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none", 0);
  // Qt reads the launcher's activation token only under its Wayland name;
  // GNOME's launcher passes it as the startup id. No helper inherits it.
  if (!named("XDG_ACTIVATION_TOKEN") && named("DESKTOP_STARTUP_ID")) {
    ::setenv("XDG_ACTIVATION_TOKEN", std::getenv("DESKTOP_STARTUP_ID"), 1);
  }
  ::unsetenv("DESKTOP_STARTUP_ID");
}

// Qt keeps references to argc and argv for the application's lifetime. The
// program's name and the X11 resource name are the desktop file's
// identifier, so that docks and switchers which match windows by WM_CLASS
// find the desktop entry.
int argc = 5;
char identifier[ProductBrand::hostIdentifier.size() + 1] = {};
char nameFlag[] = "-name";
char platformFlag[] = "-platform";
char xcbName[] = "xcb";
char waylandName[] = "wayland";
char* argv[] = {identifier, nameFlag, identifier, platformFlag, xcbName, nullptr};

xcb_connection_t* x11Connection() {
  const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The toolkit's own debug output and warnings are not for the user's
// terminal; the program's own lines go through tellUser. The toolkit says
// so here before it ends the process for a broken display connection.
void dropToolkitMessage(QtMsgType, const QMessageLogContext&, const QString&) {
  xcb_connection_t* x11 = x11Connection();
  endRunIfDisplayClosed(x11 && xcb_connection_has_error(x11));
}

// GTK 3 and GTK 4 register types of the same names, and a process that
// starts both hangs. Qt's GTK theme, which a GTK desktop gets, starts GTK 3:
// where the GNOME module has loaded GTK 4 and then given up, Qt keeps to its
// own look.
void keepGtk3OutWhereGtk4Is() {
  void* gtk4 = ::dlopen("libgtk-4.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!gtk4) return;
  ::dlclose(gtk4);
  QGuiApplication::setDesktopSettingsAware(false);
}

}  // namespace

DesktopSession openQtDisplay(std::vector<UnusableDisplay>& unusable) {
  // A Wayland session gets a native window, whose clipboard every Wayland
  // client and, through the compositor, every X client sees. X11 (Xwayland
  // included) only when Wayland cannot be used.
  if (named("WAYLAND_DISPLAY")) {
    const auto problem = qtWaylandProblem();
    if (!problem) {
      prepareWaylandToolkit();
      return DesktopSession::wayland;
    }
    unusable.push_back({DesktopSession::wayland, std::getenv("WAYLAND_DISPLAY"), *problem});
  }
  if (named("DISPLAY")) {
    const auto problem = x11Problem();
    if (!problem) return DesktopSession::x11;
    unusable.push_back({DesktopSession::x11, std::getenv("DISPLAY"), *problem});
  }
  return DesktopSession::none;
}

void startQtApplication(DesktopSession session, const std::filesystem::path& bundle) {
  ProductBrand::hostIdentifier.copy(identifier, sizeof identifier - 1);
  qInstallMessageHandler(dropToolkitMessage);
  keepGtk3OutWhereGtk4Is();
  argv[4] = session == DesktopSession::wayland ? waylandName : xcbName;
  // The name screen readers and switchers announce; the desktop file (and so
  // the Wayland app id and the icon lookup) keeps the identifier.
  QApplication::setApplicationName(qs(ProductBrand::displayName));
  QApplication::setApplicationDisplayName(qs(ProductBrand::displayName));
  QApplication::setDesktopFileName(qs(ProductBrand::hostIdentifier));
  const int wayland = session == DesktopSession::wayland ? handWaylandConnectionToToolkit() : -1;
  // The toolkit's threads, and the program's beside it, start now.
  startThreadsLeavingSignalsToMain([&] {
    // Lives until the process ends, like everything of the run.
    new QApplication(argc, argv);
    endRunWhenXlibConnectionBreaks();
    xcb_connection_t* x11 = x11Connection();
    watchDisplayConnection(x11 ? xcb_get_file_descriptor(x11) : wayland);
    startToolkitWarmUp(bundle, messageBoxIconPixels());
  });
}
