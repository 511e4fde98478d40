#include "platform/desktop/qt/clipboard.h"

#include <xcb/xcb.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <chrono>
#include <cstdlib>

#include "platform/desktop/qt/text.h"
#include "platform/desktop/x_atom.h"

namespace {

// How long a manager may take to start reading the text once asked to save it.
constexpr std::chrono::milliseconds kFirstReadBound{3000};
// After a read, how long the next of its requests (one per target it saves)
// may take before the manager is taken to have all it wants: counted from
// the last one, since a slow program answers each of them late.
constexpr std::chrono::milliseconds kBetweenReads{500};
// All of its reads, however they trickle in.
constexpr std::chrono::milliseconds kAllReadsBound{6000};
// Each turn of the serve loop sleeps at most this long waiting for requests.
constexpr int kServeSliceMs = 20;

// The clipboard's text, noting when another client (a manager above all)
// last read it.
struct WatchedText : QMimeData {
  QElapsedTimer* lastRead = nullptr;
  QVariant retrieveData(const QString& type, QMetaType preferred) const override {
    lastRead->start();
    return QMimeData::retrieveData(type, preferred);
  }
};

// Over the clipboard-manager protocol: a SAVE_TARGETS conversion of the
// CLIPBOARD_MANAGER selection, from a window of our own. False when no
// manager runs.
bool askManagerToSave(xcb_connection_t* connection) {
  const xcb_atom_t manager = xAtom(connection, "CLIPBOARD_MANAGER");
  const xcb_atom_t saveTargets = xAtom(connection, "SAVE_TARGETS");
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

// Answers the clipboard's requests until done() or until the bound (counted
// from since) has passed.
template <class Done>
void serveUntil(Done done, const QElapsedTimer& since, std::chrono::milliseconds bound) {
  while (!done() && since.elapsed() < bound.count()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, kServeSliceMs);
  }
}

}  // namespace

bool keepOnQtClipboard(std::string_view text) {
  // 1. Take the clipboard. The clipboard owns the data and drops it once
  //    another owner comes; the toolkit's own reads while taking it do not
  //    count as a manager's.
  // Outlives the call, as the clipboard's data does.
  static QElapsedTimer lastRead;
  auto* data = new WatchedText;
  data->lastRead = &lastRead;
  data->setText(qs(text));
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setMimeData(data);
  lastRead.invalidate();
  const auto read = [&] { return lastRead.isValid(); };
  if (!qApp->nativeInterface<QNativeInterface::QX11Application>()) return false;

  // 2. Ask the manager to save it.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0 || !askManagerToSave(connection)) {
    xcb_disconnect(connection);
    return false;
  }

  // 3. Serve until the manager has it. Managers that speak the protocol read
  //    the text and then take the clipboard over; the others read it as soon
  //    as it changes and put it back once its owner has gone.
  const auto managerHasIt = [&] { return !clipboard->ownsClipboard(); };
  QElapsedTimer waited;
  waited.start();
  serveUntil([&] { return read() || managerHasIt(); }, waited, kFirstReadBound);
  if (read()) {
    const auto firstRead = std::chrono::milliseconds(waited.elapsed());
    serveUntil([&] { return managerHasIt() || lastRead.elapsed() >= kBetweenReads.count(); },
               waited, firstRead + kAllReadsBound);
  }

  // 4. Flush, so the last answers reach the manager before we go.
  QGuiApplication::sync();
  xcb_disconnect(connection);
  return read() || managerHasIt();
}
