#pragma once

#include "platform/platform.h"

typedef struct _GtkWidget GtkWidget;

// The response ids of the dialog's buttons. Escape and the window
// manager's close give GTK's own, which closes as Close does.
inline constexpr int kCopyResponse = 1;
inline constexpr int kCloseResponse = 2;

// GTK 3's message dialog as the GTK desktops' own applications show their
// alerts, in the desktop's theme: heading and body as plain text, Close
// then Copy (the affirmative action last), Copy the default with the focus,
// Close on Escape and on the window's close; a body taller than the screen
// leaves scrolls inside the dialog.
GtkWidget* newStatusDialog(const DialogContents& contents);

// Shows the dialog in front, focused, with the icon of the bundle at that
// path, and waits for the choice.
DialogChoice runGtk3Dialog(const DialogContents& contents, const char* bundle);
