#include "platform/desktop/qt/dialog.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "brand/product_brand.h"
#include "platform/process/environment.h"

namespace {

QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool x11Reachable(std::string& why) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool ok = connection && xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (!ok) why = "the X display \"" + std::string(std::getenv("DISPLAY")) + "\" cannot be opened";
  return ok;
}

bool waylandReachable(std::string& why) {
  const std::string name = std::getenv("WAYLAND_DISPLAY");
  std::string path = name;
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) {
      why = "the Wayland display \"" + name + "\" has no XDG_RUNTIME_DIR to be found in";
      return false;
    }
    path = std::string(runtime) + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  bool ok = path.size() < sizeof address.sun_path;
  if (ok) {
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
  }
  if (!ok) {
    why = "the Wayland display \"" + name + "\" refused the connection";
    return false;
  }
  // Qt aborts on a platform it has no plugin for, so check before choosing it.
  const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms/libqwayland-generic.so");
  if (!QFileInfo::exists(plugin)) {
    why = "the Wayland display \"" + name + "\" needs the Qt Wayland plugin (qt6-wayland)";
    return false;
  }
  return true;
}

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name) {
  auto* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
      nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// Asks the clipboard manager, if one runs, to save the clipboard now, over
// the clipboard-manager protocol (a SAVE_TARGETS conversion of the
// CLIPBOARD_MANAGER selection, from a window of our own). False when none
// runs.
bool askClipboardManagerToSave(xcb_connection_t* connection) {
  const xcb_atom_t manager = internAtom(connection, "CLIPBOARD_MANAGER");
  const xcb_atom_t saveTargets = internAtom(connection, "SAVE_TARGETS");
  auto* owner = xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, manager), nullptr);
  const bool runs = owner && owner->owner != XCB_WINDOW_NONE;
  std::free(owner);
  if (!runs) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t requestor = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, requestor, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_convert_selection(connection, requestor, manager, saveTargets, XCB_ATOM_NONE,
                        XCB_CURRENT_TIME);
  xcb_flush(connection);
  return true;
}

constexpr std::chrono::milliseconds kClipboardManagerWait{3000};
// After the first read: the rest of the manager's requests.
constexpr std::chrono::milliseconds kClipboardManagerFinish{500};

// Qt keeps references to argc and argv for the application's lifetime. The
// X11 resource name is the desktop file's identifier, so that docks and
// switchers which match windows by WM_CLASS find the desktop entry.
int argc = 5;
char argv0[] = "velmarine-local";
char nameFlag[] = "-name";
char resourceName[ProductBrand::hostIdentifier.size() + 1] = {};
char platformFlag[] = "-platform";
char xcbName[] = "xcb";
char waylandName[] = "wayland";
char* argv[] = {argv0, nameFlag, resourceName, platformFlag, xcbName, nullptr};

// The bundle's icon, every size, from activation on.
const QIcon* applicationIcon = nullptr;

}  // namespace

DesktopSession reachableDisplay(std::string& why) {
  // A Wayland session gets a native window, whose clipboard every Wayland
  // client and, through the compositor, every X client sees. X11 (Xwayland
  // included) only when Wayland cannot be used.
  std::string reasons;
  const auto note = [&reasons](const std::string& reason) {
    reasons += (reasons.empty() ? "" : "; ") + reason;
  };
  std::string reason;
  if (named("WAYLAND_DISPLAY")) {
    if (waylandReachable(reason)) return DesktopSession::wayland;
    note(reason);
  }
  if (named("DISPLAY")) {
    if (x11Reachable(reason)) return DesktopSession::x11;
    note(reason);
  }
  why = reasons;
  return DesktopSession::none;
}

void activateDesktopApplication(DesktopSession session, const std::filesystem::path& bundle) {
  ProductBrand::hostIdentifier.copy(resourceName, sizeof resourceName - 1);
  argv[4] = session == DesktopSession::wayland ? waylandName : xcbName;
  // The name screen readers and switchers announce; the desktop file (and so
  // the Wayland app id and the icon lookup) keeps the identifier.
  QApplication::setApplicationName(qs(ProductBrand::displayName));
  QApplication::setApplicationDisplayName(qs(ProductBrand::displayName));
  QApplication::setDesktopFileName(qs(ProductBrand::hostIdentifier));
  // Lives until the process ends, like everything of the run.
  new QApplication(argc, argv);
  applicationIcon = new QIcon(bundleIcon(bundle));
}

QIcon bundleIcon(const std::filesystem::path& bundle) {
  // Every size the bundle has, each decoded only when a size is asked for; a
  // theme lookup here would cost more than the rest of the start-up.
  QIcon icon;
  const std::filesystem::path dir = bundle / "Contents" / "Resources" / "icons";
  for (const int size : kBundleIconSizes) {
    icon.addFile(QString::fromStdString(dir / (std::to_string(size) + ".png")), QSize(size, size));
  }
  return icon;
}

StatusBoxButtons configureStatusBox(QMessageBox& box, const DialogContents& contents,
                                    const QIcon& icon) {
  box.setWindowTitle(qs(ProductBrand::displayName));
  box.setTextFormat(Qt::PlainText);
  box.setText(qs(contents.headline));
  box.setInformativeText(qs(contents.informativeText));
  QPushButton* first = box.addButton(qs(contents.firstButton), QMessageBox::AcceptRole);
  QPushButton* second = box.addButton(qs(contents.secondButton), QMessageBox::RejectRole);
  box.setDefaultButton(first);
  box.setEscapeButton(second);
  // Screen readers walk the children in order: headline, body, then buttons.
  if (auto* buttonBox = box.findChild<QDialogButtonBox*>()) {
    buttonBox->setParent(nullptr);
    buttonBox->setParent(&box);
    // Only the focused button reports focus, not the panel around it.
    buttonBox->setFocusProxy(nullptr);
  }
  // The application's own icon, as the platform alert shows it; setting it
  // also lays the box out anew with the button panel in its place.
  const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  box.setIconPixmap(icon.isNull() ? QPixmap()
                                  : icon.pixmap(QSize(side, side), box.devicePixelRatio()));
  if (auto* headline = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
  }
  // QMessageBox guesses rich text for the informative label; what the service
  // sent must never be rendered as markup or followed as a link.
  if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    informative->setTextFormat(Qt::PlainText);
    informative->setOpenExternalLinks(false);
    informative->setWordWrap(true);
    // A comfortable reading width, in logical pixels, rather than one set
    // by the buttons.
    informative->setFixedWidth(kBodyWidth);
  }
  first->setFocus(Qt::OtherFocusReason);
  return {first, second};
}

namespace {

// Raises, activates and focuses the dialog once its first exposure has been
// painted, which is when the window is really mapped.
void bringToFrontOnceExposed(QMessageBox& box, QAbstractButton* focus) {
  const auto bringToFront = [&box, focus] {
    QTimer::singleShot(0, &box, [&box, focus] {
      box.raise();
      box.activateWindow();
      focus->setFocus(Qt::ActiveWindowFocusReason);
    });
  };
  struct OnFirstExposure : QObject {
    std::function<void()> act;
    bool eventFilter(QObject* window, QEvent* event) override {
      if (event->type() == QEvent::Expose && static_cast<QWindow*>(window)->isExposed()) {
        window->removeEventFilter(this);
        act();
      }
      return false;
    }
  };
  QWindow* window = box.windowHandle();
  if (window->isExposed()) {
    bringToFront();
    return;
  }
  auto* filter = new OnFirstExposure;
  filter->setParent(&box);
  filter->act = bringToFront;
  window->installEventFilter(filter);
}

}  // namespace

DialogChoice runDesktopDialog(const DialogContents& contents) {
  QMessageBox box;
  const QIcon icon = applicationIcon ? *applicationIcon : QIcon();
  const StatusBoxButtons buttons = configureStatusBox(box, contents, icon);
  box.show();
  // The window icons go to the window once the server has taken the map
  // request: decoding every size first would only delay the dialog.
  QGuiApplication::sync();
  QApplication::setWindowIcon(icon);
  // Asked for once the window is on screen: a compositor ignores activation
  // of a surface it has not mapped yet, and with it the launcher's token.
  bringToFrontOnceExposed(box, buttons.first);
  box.exec();
  return box.clickedButton() == buttons.first ? DialogChoice::firstButton
                                              : DialogChoice::secondButton;
}

bool keepOnToolkitClipboard(DesktopSession session, std::string_view text) {
  // Notes when another client, a clipboard manager above all, reads the text.
  bool read = false;
  struct WatchedText : QMimeData {
    bool* read = nullptr;
    QVariant retrieveData(const QString& type, QMetaType preferred) const override {
      *read = true;
      return QMimeData::retrieveData(type, preferred);
    }
  };
  auto* data = new WatchedText;
  data->read = &read;
  data->setText(qs(text));
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setMimeData(data);  // the clipboard owns it, and drops it once another owner comes
  read = false;                  // the toolkit's own reads while taking it do not count
  if (session != DesktopSession::x11) return false;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0 || !askClipboardManagerToSave(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  // Managers that speak the protocol read the text and then take the
  // clipboard over; the others read it as soon as it changes and put it
  // back once its owner has gone. Either way the toolkit must go on serving
  // it until then.
  QElapsedTimer waited;
  waited.start();
  const auto serveUntil = [&](auto done, std::chrono::milliseconds limit) {
    while (!done() && waited.elapsed() < limit.count()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
  };
  serveUntil([&] { return read || !clipboard->ownsClipboard(); }, kClipboardManagerWait);
  if (read) {
    const auto readAt = std::chrono::milliseconds(waited.elapsed());
    serveUntil([&] { return !clipboard->ownsClipboard(); }, readAt + kClipboardManagerFinish);
  }
  QGuiApplication::sync();  // the last answers reach the manager before we go
  xcb_disconnect(connection);
  return read || !clipboard->ownsClipboard();
}
