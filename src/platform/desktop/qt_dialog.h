#pragma once

#include <filesystem>

#include "platform/desktop/desktop_plugin.h"
#include "platform/platform.h"

class QMessageBox;
class QAbstractButton;

// Which kind of display this process can really connect to, if any.
DesktopSession reachableDisplay();

// Creates the application object on that display, as a regular application
// that the taskbar and window manager show under the product's name.
void activateDesktopApplication(DesktopSession session, const std::filesystem::path& bundle);

struct StatusBoxButtons {
  QAbstractButton* first;
  QAbstractButton* second;
};

// Fills a message box with the dialog's contents: texts always plain, first
// button the default, Escape and the close button the second.
StatusBoxButtons configureStatusBox(QMessageBox& box, const DialogContents& contents);

// Shows the dialog modally, in front and focused, and returns the choice.
DialogChoice runDesktopDialog(const DialogContents& contents);
