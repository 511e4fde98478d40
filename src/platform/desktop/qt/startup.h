#pragma once

#include <QImage>
#include <filesystem>

// The toolkit's start-up work that is no value of the run, on threads of its
// own beside it: fontconfig's configuration from the moment the toolkit is
// loaded; after the application object, the session-bus connection the
// accessibility bridge opens with the first widget, the toolkit's font
// database and the image of the icon the dialog shows. Every thread has
// ended before the process does.

// Before the application object, once nothing else will change the
// environment.
void startFontconfig();

// Right after the application object; iconPixels: the side, in device
// pixels, of the icon the dialog shows.
void startToolkitWarmUp(const std::filesystem::path& bundle, int iconPixels);

// The shown icon's image at that side (null when none was started), with the
// font database filled.
QImage shownIconImage(int iconPixels);

// Ends every start-up thread.
void finishToolkitWarmUp();
