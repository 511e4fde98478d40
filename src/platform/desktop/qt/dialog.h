#pragma once

#include <memory>

#include "platform/platform.h"

class QAbstractButton;
class QIcon;
class QMessageBox;

struct StatusDialog {
  std::unique_ptr<QMessageBox> box;
  QAbstractButton* first;
  QAbstractButton* second;
};

// A message box as the platform alert looks: the icon, a bold headline, the
// body at a reading width and never wider or taller than the screen, texts
// always plain, first button the default, Escape and the close button the
// second.
StatusDialog newStatusDialog(const DialogContents& contents, const QIcon& icon);

// Shows the dialog modally, in front and focused, and waits for the choice.
DialogChoice runQtDialog(const DialogContents& contents);
