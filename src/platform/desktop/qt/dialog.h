#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/desktop/module.h"
#include "platform/desktop/qt/icons.h"
#include "platform/platform.h"

class QMessageBox;
class QAbstractButton;

// The dialog body's width in logical pixels: the ready text in three lines.
inline constexpr int kBodyWidth = 380;

// Creates the application object on that display, as a regular application
// that the taskbar and window manager show under the product's name.
void activateDesktopApplication(DesktopSession session, const std::filesystem::path& bundle);

struct StatusBoxButtons {
  QAbstractButton* first;
  QAbstractButton* second;
};

// Fills a message box with the dialog's contents: the application's icon, a
// bold headline, the body at a reading width, texts always plain, first
// button the default, Escape and the close button the second.
StatusBoxButtons configureStatusBox(QMessageBox& box, const DialogContents& contents,
                                    const QIcon& icon);

// Shows the dialog modally, in front and focused, and returns the choice.
DialogChoice runDesktopDialog(const DialogContents& contents);
