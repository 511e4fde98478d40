// The desktop dialog in this process, on the real X server the test command
// starts; driven by real X input.
#include "platform/desktop/qt/dialog.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/desktop/qt/icons.h"
#include "platform/desktop/x_atom.h"
#include "presentation/status_dialog.h"
#include "presentation/status_texts.h"
#include "support/bidi_formats.h"
#include "support/child_process.h"
#include "support/string_views.h"

namespace {

// Made on the first call and never deleted, because Qt allows one application object per process
// and the tests that call this share it. The arguments are static since QApplication keeps
// references to them as long as it lives.
QApplication& application() {
  static int argc = 1;
  static char name[] = "status-check-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Qt gives the labels inside a QMessageBox these fixed object names. The result is null when the
// box has no such child, so callers assert on it before they use it.
QLabel* label(QMessageBox& box, const char* name) {
  return box.findChild<QLabel*>(QString::fromLatin1(name));
}

// What the accessibility bridge hands screen readers as the widget's name.
std::string accessibleName(QWidget& widget) {
  // A widget without an accessible interface gives an empty name, which fails the caller's
  // comparison instead of crashing the test.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
  return accessible ? accessible->text(QAccessible::Name).toStdString() : std::string();
}

std::filesystem::path screenshotDir() {
  auto dir = std::filesystem::path(STATUS_CHECK_BUNDLE).parent_path() / "screenshots";
  std::filesystem::create_directories(dir);
  return dir;
}

// Goes through the program's own text functions instead of literal strings, so the dialogs under
// test carry real wording: two formats, and one of four sessions in use.
DialogContents contentsFor(bool russian, bool ready) {
  const StatusTexts texts = statusTexts(russian, "1.0.0", ready, {"pdf", "docx"}, 1, 4);
  return statusDialog(texts);
}

// Sends the window manager's close request, as a title bar's close button
// does; true once the server has it. The round trip matters: a client that
// disconnects right after its last request may be dropped before the server
// reads it.
bool requestClose(unsigned window) {
  // A connection of its own, apart from Qt's, so that this can run on a thread beside the event
  // loop. xcb_connect reports failure through the error state, not by null, and a failed
  // connection must still be disconnected.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = xAtom(c, "WM_PROTOCOLS");
  event.data.data32[0] = xAtom(c, "WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the event to the client that created the window,
  // here the toolkit, so no window manager has to be running.
  xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  // The server handles one connection's requests in order, so a reply to this later request proves
  // that the event before it was processed. A null reply means the connection broke. The caller
  // owns the reply and frees it.
  auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  const bool delivered = focus != nullptr;
  std::free(focus);
  xcb_disconnect(c);
  return delivered;
}

}  // namespace

TEST(DesktopDialog, ShowsPlainTextsAndTwoButtonsInOrder) {
  application();
  // Tags, a link, an image and an entity: left to guess the format, a QLabel could take this for
  // rich text. text() returns the string as it was set either way, so the checks below look at the
  // text format as well.
  const std::string markup =
      "Formats: <b>x</b>, <a href=\"http://example.invalid/\">y</a>, <img src=\"/etc/passwd\">, "
      "&amp;.";
  const DialogContents contents{"Velmarine Local <i>x</i>", markup,  markup,
                                "Copy diagnostics",         "Close", markup};
  const StatusDialog dialog = newStatusDialog(contents, bundleIcon(STATUS_CHECK_BUNDLE));
  QMessageBox& box = *dialog.box;
  box.show();
  // Lets the pending show and layout events run, so that the positions and sizes read afterwards
  // are those on screen.
  QApplication::processEvents();

  QLabel* headline = label(box, "qt_msgbox_label");
  QLabel* informative = label(box, "qt_msgbox_informativelabel");
  ASSERT_TRUE(headline && informative);
  EXPECT_EQ(headline->text().toStdString(), contents.headline);
  EXPECT_EQ(headline->textFormat(), Qt::PlainText);
  EXPECT_EQ(informative->text().toStdString(), contents.shownText);
  EXPECT_EQ(informative->textFormat(), Qt::PlainText);
  EXPECT_FALSE(informative->openExternalLinks());
  EXPECT_TRUE(informative->wordWrap());
  EXPECT_EQ(box.windowTitle(), "Velmarine Local");
  EXPECT_FALSE(box.iconPixmap().isNull()) << "the application's own icon";

  ASSERT_EQ(box.buttons().size(), 2);
  EXPECT_EQ(dialog.first->text(), "Copy diagnostics");
  EXPECT_EQ(dialog.second->text(), "Close");
  EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), dialog.first);
  EXPECT_EQ(box.escapeButton(), dialog.second);
  // Compared on screen, because a button box arranges its buttons by role and platform style, not
  // simply in the order they were added.
  EXPECT_LT(dialog.first->mapToGlobal(QPoint()).x(), dialog.second->mapToGlobal(QPoint()).x())
      << "copy comes first";
  box.grab().save(QString::fromStdString(screenshotDir() / "markup-literal.png"));
}

TEST(DesktopDialog, RussianTextsRenderAndWrap) {
  application();
  const DialogContents contents = contentsFor(/*russian=*/true, /*ready=*/false);
  const StatusDialog dialog = newStatusDialog(contents, bundleIcon(STATUS_CHECK_BUNDLE));
  QMessageBox& box = *dialog.box;
  box.show();
  QApplication::processEvents();
  QLabel* informative = label(box, "qt_msgbox_informativelabel");
  ASSERT_TRUE(informative);
  EXPECT_EQ(informative->text().toStdString(), contents.shownText);
  // One line needs about one font height and two need about two, so 1.5 lies between them: at a
  // height of 16 the limit is 24, which one line stays under and two lines, about 32, exceed.
  EXPECT_GT(informative->heightForWidth(informative->width()),
            informative->fontMetrics().height() * 1.5)
      << "long text wraps onto several lines";
  EXPECT_LT(box.width(), 900) << "wrapped rather than stretched";
  box.grab().save(QString::fromStdString(screenshotDir() / "russian-not-responding.png"));
  const QImage shot = box.grab().toImage();
  EXPECT_FALSE(shot.isNull());
}

// runQtDialog blocks until a choice is made, so everything that acts on the dialog is set up
// before the call and runs from timers inside its event loop.
TEST(DesktopDialog, KeysAndTheCloseButtonChoose) {
  application();
  const struct {
    const char* row;
    const char* key;  // nullptr: the window manager's close request
    DialogChoice choice;
  } cases[] = {
      {"Enter", "Return", DialogChoice::firstButton},
      {"keypad Enter", "KP_Enter", DialogChoice::firstButton},
      {"Escape", "Escape", DialogChoice::secondButton},
      {"close button", nullptr, DialogChoice::secondButton},
  };
  for (const auto& c : cases) {
    std::string windowTitle;
    // Once this row's dialog is on screen, act on it from outside, as the
    // user would, and note whether the tool did its part.
    QWidget* dialog = nullptr;
    std::thread actor;
    std::atomic<bool> acted = false;
    QTimer actOnce;
    actOnce.setInterval(20);
    QObject::connect(&actOnce, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      // Each condition covers a stage of opening: no modal widget yet, no native window yet, not
      // yet drawn on screen. Until all are met the timer just tries again 20 milliseconds later,
      // since input sent too early would be lost.
      if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed()) return;
      // Stopped before the thread starts: a second tick would assign to a std::thread that is
      // still joinable, which ends the process.
      actOnce.stop();
      dialog = modal;
      windowTitle = modal->windowTitle().toStdString();
      const unsigned window = static_cast<unsigned>(modal->winId());
      // On a thread of its own, because the tool waits on the dialog's window while this thread
      // must keep handling its events. It gets only the window's number and the key, as widgets
      // may be used on the GUI thread alone.
      actor = std::thread([window, key = c.key, &acted] {
        // The tool waits for the focus change before it sends the key; otherwise the key could go
        // to whichever window had the focus before.
        acted = key ? runCommand(
                          {"xdotool", "windowfocus", "--sync", std::to_string(window), "key", key})
                              .status == 0
                    : requestClose(window);
      });
    });
    actOnce.start();
    // Turns a lost key into a failure of this row instead of a hang.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      if (!dialog) return;
      ADD_FAILURE() << c.row << ": the dialog did not react";
      dialog->close();
    });
    watchdog.start(10000);
    EXPECT_EQ(runQtDialog(contentsFor(false, true)), c.choice) << c.row;
    watchdog.stop();
    // Joined before the flag is read and before it goes out of scope, since the thread writes to
    // it. If the dialog was never seen, no thread was started and there is nothing to join.
    if (actor.joinable()) actor.join();
    EXPECT_TRUE(acted) << c.row << ": the tool could not act on the dialog";
    EXPECT_EQ(windowTitle, "Velmarine Local") << c.row;
  }
}

TEST(DesktopDialog, LooksLikeThePlatformAlertAndReadsInOrder) {
  application();
  for (const bool ready : {true, false}) {
    const StatusDialog dialog =
        newStatusDialog(contentsFor(false, ready), bundleIcon(STATUS_CHECK_BUNDLE));
    QMessageBox& box = *dialog.box;
    box.show();
    QApplication::processEvents();
    QLabel* headline = label(box, "qt_msgbox_label");
    QLabel* informative = label(box, "qt_msgbox_informativelabel");
    auto* panel = box.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(headline && informative && panel) << ready;
    EXPECT_TRUE(headline->font().bold()) << ready;
    EXPECT_GE(informative->width(), 360) << ready;
    EXPECT_LE(informative->width(), 420) << ready;
    // Whole lines by integer division, which drops a remainder smaller than a line: a height of 52
    // at a spacing of 17 gives 3, a height of 68 gives 4 and fails the ready case.
    const int lines = informative->heightForWidth(informative->width()) /
                      informative->fontMetrics().lineSpacing();
    if (ready) {
      EXPECT_LE(lines, 3) << "the ready body in at most three lines";
    }
    EXPECT_GE(box.iconPixmap().width(), 32) << ready;
    // Children in reading order: headline, body, then the buttons.
    const QObjectList children = box.children();
    EXPECT_LT(children.indexOf(headline), children.indexOf(informative)) << ready;
    EXPECT_LT(children.indexOf(informative), children.indexOf(panel)) << ready;
    EXPECT_EQ(panel->focusProxy(), nullptr) << ready;
    EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), dialog.first) << ready;
  }
}

TEST(DesktopDialog, WindowIconHasEverySize) {
  const QIcon icon = bundleIcon(STATUS_CHECK_BUNDLE);
  for (const int size : kBundleIconSizes) {
    // An icon scales a larger picture down but never a smaller one up. Without the 256 file this
    // would get 128 and fail; without the 48 file the 64 one would be scaled down and pass, which
    // is why the sizes are counted below as well.
    EXPECT_EQ(icon.pixmap(QSize(size, size)).width(), size) << size;
  }
  EXPECT_EQ(icon.availableSizes().size(), static_cast<qsizetype>(std::size(kBundleIconSizes)));
}

// Whatever a format holds, the toolkit lays out the program's sentence in
// its own order: "12 of 40" reads left to right.
TEST(DesktopDialog, TheServicesTextCannotReorderTheSentence) {
  application();
  for (const BidiFormats& c : kBidiFormats) {
    const StatusTexts texts = statusTexts(false, "1.0.0", true, viewsOf(c.formats), 12, 40);
    const DialogContents contents = statusDialog(texts);
    const StatusDialog dialog = newStatusDialog(contents, bundleIcon(STATUS_CHECK_BUNDLE));
    QMessageBox& box = *dialog.box;
    box.show();
    QApplication::processEvents();
    QLabel* informative = label(box, "qt_msgbox_informativelabel");
    ASSERT_TRUE(informative) << c.row;
    EXPECT_EQ(accessibleName(*informative), contents.accessibleText)
        << c.row << ": screen readers read it without the isolates";
    // Laid out on one line, as the label's text, in its font.
    const QString text = informative->text();
    // QLabel does not tell where single characters land, so the same text is laid out again to ask
    // for their positions.
    QTextLayout layout(text, informative->font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // In the order the characters are stored; the word after the sentence is included so that a
    // reordering across the full stop shows too.
    const QString phrase = QStringLiteral("Sessions in use: 12 of 40. Documents");
    const qsizetype at = text.indexOf(phrase);
    ASSERT_GE(at, 0) << c.row;
    // Each character must start to the right of the one before it. If the numbers were swapped,
    // the 4 at offset 23 would lie left of the 1 at offset 17, and some step between them would go
    // backwards. The loop stops inside the phrase, as the text after it may rightly run the other
    // way.
    for (qsizetype i = at; i + 1 < at + phrase.size(); ++i) {
      EXPECT_LT(line.cursorToX(static_cast<int>(i)), line.cursorToX(static_cast<int>(i + 1)))
          << c.row << ": \"" << phrase.toStdString() << "\" out of order at " << i - at;
    }
    box.grab().save(QString::fromStdString(
        screenshotDir() /
        (std::string("bidi-") + std::to_string(&c - kBidiFormats.data()) + ".png")));
  }
}

// Whatever the list, the box fits the screen's work area with the headline
// and both buttons on it, and no word runs past the body's edge.
TEST(DesktopDialog, FitsTheScreenWhateverTheList) {
  application();
  // Every name comes out exactly as long as asked: at 58 bytes the 37 of the first name are padded
  // with 21 x's, while at 20 each is cut to "application/vnd.velm". The 45,000 names are therefore
  // all alike, and repeated names still count one by one.
  const auto names = [](std::size_t count, std::size_t bytes) {
    std::vector<std::string> formats;
    for (std::size_t i = 0; i < count; ++i) {
      std::string name = "application/vnd.velmarine-document-" + std::to_string(i) + "+";
      name.resize(bytes, 'x');
      formats.push_back(name);
    }
    return formats;
  };
  const struct {
    const char* row;
    std::vector<std::string> formats;
    bool scrolls;
    std::size_t leftOut;  // the formats the window leaves out
  } cases[] = {
      {"two formats", {"pdf", "docx"}, false, 0},
      {"40 long MIME-type names", names(40, 58), true, 0},
      {"1,200 long names", names(1200, 58), true, 1200 - 64},
      {"a 320-character word", {"pdf", std::string(320, 'w'), "docx"}, false, 0},
      {"45,000 names", names(45000, 20), false, 45000 - 64},
      // Each adds a separator to what the window lays out, if nothing else;
      // the window lists as many of them as it lists of any short names.
      {"340,000 empty names", std::vector<std::string>(340000), false, 340000 - 64},
      {"200,000 one-character names", std::vector<std::string>(200000, "x"), false, 200000 - 64},
  };
  for (const auto& c : cases) {
    const StatusTexts texts = statusTexts(false, "1.0.0", true, viewsOf(c.formats), 1, 4);
    const DialogContents contents = statusDialog(texts);
    const StatusDialog dialog = newStatusDialog(contents, bundleIcon(STATUS_CHECK_BUNDLE));
    QMessageBox& box = *dialog.box;
    box.show();
    QApplication::processEvents();
    // The work area leaves out panels and docks, and the frame geometry takes in the title bar and
    // borders, so the comparison is for the whole window.
    const QRect area = box.screen()->availableGeometry();
    EXPECT_LE(box.frameGeometry().height(), area.height()) << c.row;
    EXPECT_LE(box.frameGeometry().width(), area.width()) << c.row;
    for (QAbstractButton* button : {dialog.first, dialog.second}) {
      const QRect shown(button->mapToGlobal(QPoint()), button->size());
      EXPECT_TRUE(area.contains(shown)) << c.row << ": " << button->text().toStdString();
    }
    QLabel* headline = label(box, "qt_msgbox_label");
    QLabel* informative = label(box, "qt_msgbox_informativelabel");
    ASSERT_TRUE(headline && informative) << c.row;
    EXPECT_TRUE(area.contains(QRect(headline->mapToGlobal(QPoint()), headline->size()))) << c.row;
    // A copy, because remove() changes the string in place and the layout below needs the label's
    // text with its breaks. U+200B is the zero-width space, an invisible place where a long word
    // may wrap.
    QString text = informative->text();
    EXPECT_EQ(text.remove(QChar(0x200B)).toStdString(), contents.shownText)
        << c.row << ": the whole text, breakable where it must be";
    // With 1,200 names the text must contain ", 1136 more."; with nothing left out the search is
    // for the bare ending, which must not occur at all.
    const std::string more = c.leftOut ? ", " + std::to_string(c.leftOut) + " more." : " more.";
    EXPECT_EQ(contents.shownText.find(more) != std::string::npos, c.leftOut > 0)
        << c.row << ": the list cut with how many were left out";
    EXPECT_EQ(accessibleName(*informative), contents.accessibleText)
        << c.row << ": screen readers read it without the breaks";
    EXPECT_EQ(box.findChild<QScrollArea*>() != nullptr, c.scrolls) << c.row;
    // Laid out as the label lays it out, every line within the body's width.
    QTextLayout layout(informative->text(), informative->font());
    QTextOption option;
    // Breaks only where the text allows it. A mode that breaks anywhere would make every line fit
    // and hide a word that lacks its break points.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width has to be set before the next line is created, since it decides how much text
      // this line takes. A word that cannot be broken still makes the natural width larger than
      // the one set.
      line.setLineWidth(informative->width());
      if (line.naturalTextWidth() > informative->width()) {
        ADD_FAILURE() << c.row << ": line " << line.lineNumber() << " is "
                      << line.naturalTextWidth() << " wide";
        break;
      }
    }
    layout.endLayout();
    box.grab().save(QString::fromStdString(
        screenshotDir() / (std::string("fits-") + std::to_string(&c - cases) + ".png")));
  }
}

// The dialog shows the application's icon whether the service is ready or
// not, so the icon claims neither: no success green in any size.
TEST(DesktopDialog, TheIconClaimsNoState) {
  application();
  const QIcon icon = bundleIcon(STATUS_CHECK_BUNDLE);
  for (const int size : kBundleIconSizes) {
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    int green = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Counts pixels more than half opaque in which green clearly leads. Red 40, green 180,
        // blue 80 counts; white does not, as 255 is not above 295, nor does a teal of 0, 150, 140,
        // as 150 is not above 160.
        if (pixel.alpha() > 128 && pixel.green() > pixel.red() + 40 &&
            pixel.green() > pixel.blue() + 20) {
          ++green;
        }
      }
    }
    EXPECT_EQ(green, 0) << size << " pixels: green ones";
  }
}
