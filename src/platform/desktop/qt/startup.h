#pragma once

#include <QImage>
#include <filesystem>

// The toolkit's start-up work that is no value of the run, on threads of its
// own beside it once the application object exists: fontconfig's
// configuration and the toolkit's font database, the image of the icon the
// dialog shows, and the session-bus connection the accessibility bridge
// opens with the first widget. Every thread has ended before the process
// does.

// Right after the application object; iconPixels: the side, in device
// pixels, of the icon the dialog shows.
void startToolkitWarmUp(const std::filesystem::path& bundle, int iconPixels);

// Once the thread that uses the toolkit has ended (the font database
// filled): the icon image it decoded and the side it was decoded for, and
// the bundle it came from (null, 0 and empty when none was started).
struct ShownIcon {
  QImage image;
  int pixels = 0;
  std::filesystem::path bundle;
};
ShownIcon shownIcon();

// Ends every start-up thread.
void finishToolkitWarmUp();
