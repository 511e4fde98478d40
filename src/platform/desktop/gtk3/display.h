#pragma once

#include <vector>

#include "platform/desktop/module.h"

// Opens GTK 3 on the session's display, Wayland first, then X11, each only
// once it is known to answer: the desktop's theme, font and icons come with
// it (its settings daemon's XSETTINGS on X11, GSettings on Wayland), the
// launcher's startup id or activation token goes to GTK, the program is
// named as its desktop entry, and nothing of GLib's logging reaches standard
// error. The session it opened or, with unusable filled, none.
DesktopSession openGtk3Display(std::vector<UnusableDisplay>& unusable);

// On Wayland, hands the launcher's activation token to the compositor with
// the window once its first frame is on screen: a compositor ignores the
// activation of a surface it has not mapped yet, which is when GTK would
// use it. Nothing on X11, where GTK takes the startup id itself.
typedef struct _GtkWidget GtkWidget;
void activateOnceShown(GtkWidget* window);

// Whether GTK 3 has been started in this process, on a display it could use
// or not: a failed start has registered its types all the same.
bool gtk3Started();
