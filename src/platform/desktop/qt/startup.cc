#include "platform/desktop/qt/startup.h"

#include <fontconfig/fontconfig.h>

#include <QDBusConnection>
#include <QFontDatabase>
#include <future>
#include <thread>

#include "platform/desktop/qt/icons.h"

namespace {

struct IconRequest {
  std::filesystem::path bundle;
  int pixels = 0;
};

struct WarmUp {
  std::promise<IconRequest> applicationMade;
  bool made = false;
  std::thread fonts;  // FcInit, then the font database and the shown icon
  std::thread bus;
  QImage shown;
  int shownPixels = 0;

  void release() {
    if (!made) {
      made = true;
      applicationMade.set_value({});
    }
  }
  void finish() {
    release();
    for (std::thread* thread : {&fonts, &bus}) {
      if (thread->joinable()) thread->join();
    }
  }
  // A run joins them at the dialog; this keeps any other way out clean.
  ~WarmUp() { finish(); }
};

WarmUp warmUp;

}  // namespace

void startFontconfig() {
  warmUp.fonts = std::thread([made = warmUp.applicationMade.get_future()]() mutable {
    // The toolkit's first call comes after this one has ended: two at once
    // would each load the whole configuration.
    FcInit();
    const IconRequest request = made.get();
    if (request.pixels == 0) return;
    QFontDatabase::families();
    warmUp.shown = bundleIconImage(request.bundle, request.pixels);
    warmUp.shownPixels = request.pixels;
  });
}

void startToolkitWarmUp(const std::filesystem::path& bundle, int iconPixels) {
  warmUp.bus = std::thread([] { QDBusConnection::sessionBus(); });
  warmUp.made = true;
  warmUp.applicationMade.set_value({bundle, iconPixels});
}

QImage shownIconImage(int iconPixels) {
  if (warmUp.fonts.joinable()) warmUp.fonts.join();
  return warmUp.shownPixels == iconPixels ? warmUp.shown : QImage();
}

void finishToolkitWarmUp() { warmUp.finish(); }
