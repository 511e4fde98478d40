#include "platform/desktop/qt/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <string>

#include "brand/product_brand.h"
#include "platform/desktop/qt/icons.h"
#include "platform/desktop/qt/startup.h"
#include "platform/desktop/qt/text.h"

namespace {

// The dialog body's width in logical pixels: the ready text in three lines.
constexpr int kBodyWidth = 380;

// Room a window manager's frame takes beside the window, in logical pixels.
constexpr int kFrameAllowance = 48;
// The body is never narrower, however small the screen.
constexpr int kNarrowestBody = 160;

// Qt breaks lines only where the text allows it, so a run with no break in
// it that is wider than the body would run past the edge: such a run gets a
// zero-width space between its characters, and breaks where the line ends.
QString breakableRuns(const QString& text, const QFontMetrics& metrics, int width) {
  QString out;
  out.reserve(text.size());
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  qsizetype start = 0;
  for (qsizetype end = breaks.toNextBoundary(); end != -1; end = breaks.toNextBoundary()) {
    const QString run = text.mid(start, end - start);
    if (metrics.horizontalAdvance(run) <= width) {
      out += run;
    } else {
      QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
      qsizetype from = 0;
      for (qsizetype to = characters.toNextBoundary(); to != -1; to = characters.toNextBoundary()) {
        if (from > 0) out += QChar(0x200B);
        out += run.mid(from, to - from);
        from = to;
      }
    }
    start = end;
  }
  return out;
}

// The box never outgrows the screen's work area: on a screen too narrow for
// the reading width the body is narrower, and a body taller than the room
// left beside the headline and the buttons scrolls inside the box, so that
// both stay on screen. A body that fits keeps the box as it is.
void fitOnScreen(QMessageBox& box, QLabel& informative) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  const QScreen* screen = box.screen();
  if (grid && screen) {
    grid->activate();
    const int beside = grid->totalMinimumSize().width() - kBodyWidth;
    const int width = screen->availableGeometry().width() - kFrameAllowance - beside;
    if (width < kBodyWidth) informative.setFixedWidth(std::max(width, kNarrowestBody));
  }
  const int bodyWidth = informative.width();
  informative.setText(breakableRuns(informative.text(), informative.fontMetrics(), bodyWidth));
  if (!grid || !screen) return;
  const QRect area = screen->availableGeometry();
  const int bodyHeight = informative.heightForWidth(bodyWidth);
  grid->activate();
  const int width = grid->totalMinimumSize().width();
  const int others = grid->totalHeightForWidth(width) - bodyHeight;
  const int room = area.height() - kFrameAllowance - others;
  if (bodyHeight <= room) return;
  const int index = grid->indexOf(&informative);
  int row = 0, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(index, &row, &column, &rows, &columns);
  grid->removeWidget(&informative);
  auto* scroll = new QScrollArea(&box);
  scroll->setObjectName(QStringLiteral("status_body_scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setWidgetResizable(true);
  scroll->setWidget(&informative);
  scroll->viewport()->setAutoFillBackground(false);
  const int bar = scroll->verticalScrollBar()->sizeHint().width();
  scroll->setFixedSize(bodyWidth + bar, std::max(room, informative.fontMetrics().lineSpacing()));
  grid->addWidget(scroll, row, column, rows, columns);
  // Read before the buttons, as the label was.
  if (auto* buttonBox = box.findChild<QDialogButtonBox*>()) scroll->stackUnder(buttonBox);
}

}  // namespace

StatusDialog newStatusDialog(const DialogContents& contents, const QIcon& icon) {
  auto owned = std::make_unique<QMessageBox>();
  QMessageBox& box = *owned;
  box.setWindowTitle(qs(ProductBrand::displayName));
  box.setTextFormat(Qt::PlainText);
  box.setText(qs(contents.headline));
  box.setInformativeText(qs(contents.shownText));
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
    // Not selectable, as in the platform alert (Copy copies the report):
    // the label then lays its text out itself, at half the cost of the text
    // document a selectable one needs, which a long list makes felt.
    informative->setTextInteractionFlags(Qt::NoTextInteraction);
    informative->setOpenExternalLinks(false);
    informative->setWordWrap(true);
    // A comfortable reading width, in logical pixels, rather than one set
    // by the buttons.
    informative->setFixedWidth(kBodyWidth);
    fitOnScreen(box, *informative);
    // Screen readers and braille displays read the sentence as it reads,
    // without the marks that keep it in order and wrapping on screen.
    informative->setAccessibleName(qs(contents.accessibleText));
  }
  first->setFocus(Qt::OtherFocusReason);
  return {std::move(owned), first, second};
}

namespace {

// Raises, activates and focuses the dialog once its first exposure has been
// painted, which is when the window is really mapped; then gives the window
// its icons, which no one sees before.
void bringToFrontOnceExposed(QMessageBox& box, QAbstractButton* focus,
                             const std::filesystem::path& bundle) {
  const auto bringToFront = [&box, focus, bundle] {
    QTimer::singleShot(0, &box, [&box, focus, bundle] {
      box.raise();
      box.activateWindow();
      focus->setFocus(Qt::ActiveWindowFocusReason);
      if (!bundle.empty()) QApplication::setWindowIcon(bundleIcon(bundle));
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

DialogChoice runQtDialog(const DialogContents& contents) {
  // The start-up threads are done with the toolkit before the dialog uses
  // it. Only the icon size the box shows is decoded before the window is
  // mapped, mostly while the probe ran.
  ShownIcon shown = shownIcon();
  const int pixels = messageBoxIconPixels();
  if ((shown.image.isNull() || shown.pixels != pixels) && !shown.bundle.empty()) {
    shown.image = bundleIconImage(shown.bundle, pixels);
  }
  QIcon icon;
  if (!shown.image.isNull()) icon.addPixmap(QPixmap::fromImage(shown.image));
  const StatusDialog dialog = newStatusDialog(contents, icon);
  QMessageBox& box = *dialog.box;
  box.show();
  // Asked for once the window is on screen: a compositor ignores activation
  // of a surface it has not mapped yet, and with it the launcher's token.
  bringToFrontOnceExposed(box, dialog.first, shown.bundle);
  box.exec();
  finishToolkitWarmUp();
  // Painting a large box fills in parallel on the toolkit's pool. Its idle
  // threads are ended here: left to the toolkit's teardown at exit, they are
  // still leaving while the process ends, where a leak checker stops and
  // reads every thread.
  QThreadPool::globalInstance()->waitForDone();
  return box.clickedButton() == dialog.first ? DialogChoice::firstButton
                                             : DialogChoice::secondButton;
}
