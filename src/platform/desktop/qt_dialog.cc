#include "platform/desktop/qt_dialog.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>
#include <cstring>
#include <string>

#include "brand/product_brand.h"

namespace {

QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool x11Reachable() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool ok = connection && xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return ok;
}

bool waylandReachable() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) return false;
  std::string path = name;
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    path = std::string(runtime) + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  // Qt aborts on a platform it has no plugin for, so check before choosing it.
  const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms/libqwayland-generic.so");
  return ok && QFileInfo::exists(plugin);
}

}  // namespace

DesktopSession reachableDisplay() {
  // XWayland sessions name both; X11 comes first because its clipboard helper
  // bridges to Wayland clients as well.
  const char* display = std::getenv("DISPLAY");
  if (display && *display && x11Reachable()) return DesktopSession::x11;
  if (waylandReachable()) return DesktopSession::wayland;
  return DesktopSession::none;
}

void activateDesktopApplication(DesktopSession session, const std::filesystem::path& bundle) {
  // Qt keeps references to argc and argv for the application's lifetime.
  static int argc = 3;
  static char name[] = "velmarine-local";
  static char platformFlag[] = "-platform";
  static char xcb[] = "xcb";
  static char wayland[] = "wayland";
  static char* argv[] = {name, platformFlag, session == DesktopSession::wayland ? wayland : xcb,
                         nullptr};
  QApplication::setApplicationName(qs(ProductBrand::hostIdentifier));
  QApplication::setApplicationDisplayName(qs(ProductBrand::displayName));
  QApplication::setDesktopFileName(qs(ProductBrand::hostIdentifier));
  // Lives until the process ends, like everything of the run.
  auto* application = new QApplication(argc, argv);
  // The bundle's own small icon, decoded only when the window is created; a
  // theme lookup here would cost more than the rest of the start-up.
  application->setWindowIcon(
      QIcon(QString::fromStdString(bundle / "Contents" / "Resources" / "icon.png")));
}

StatusBoxButtons configureStatusBox(QMessageBox& box, const DialogContents& contents) {
  box.setWindowTitle(qs(ProductBrand::displayName));
  box.setTextFormat(Qt::PlainText);
  box.setText(qs(contents.headline));
  box.setInformativeText(qs(contents.informativeText));
  // QMessageBox guesses rich text for the informative label; what the service
  // sent must never be rendered as markup or followed as a link.
  if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    informative->setTextFormat(Qt::PlainText);
    informative->setOpenExternalLinks(false);
  }
  QPushButton* first = box.addButton(qs(contents.firstButton), QMessageBox::AcceptRole);
  QPushButton* second = box.addButton(qs(contents.secondButton), QMessageBox::RejectRole);
  box.setDefaultButton(first);
  box.setEscapeButton(second);
  return {first, second};
}

DialogChoice runDesktopDialog(const DialogContents& contents) {
  QMessageBox box;
  const StatusBoxButtons buttons = configureStatusBox(box, contents);
  box.show();
  box.raise();
  box.activateWindow();
  box.exec();
  return box.clickedButton() == buttons.first ? DialogChoice::firstButton
                                              : DialogChoice::secondButton;
}
