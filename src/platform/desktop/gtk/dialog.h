#pragma once

#include <string_view>

#include "platform/platform.h"

typedef struct _GtkWidget GtkWidget;

// The response ids of the dialog: Copy, then Close.
inline constexpr const char* kCopyResponse = "copy";
inline constexpr const char* kCloseResponse = "close";

// An alert as GNOME draws its own: heading and body as plain text, Close left
// of Copy, Copy suggested and the default, Close on Escape and on the
// window's close; each visible button told once to screen readers.
GtkWidget* newStatusDialog(const DialogContents& contents);

// Shows the dialog in front, focused, and waits for the choice.
DialogChoice runGtkDialog(const DialogContents& contents);
