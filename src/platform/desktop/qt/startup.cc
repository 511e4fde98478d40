#include "platform/desktop/qt/startup.h"

#include <fontconfig/fontconfig.h>

#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <atomic>
#include <future>
#include <thread>

#include "brand/product_brand.h"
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
  std::atomic<bool> dialogWaiting = false;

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
    // While the probe waits: the first text set in the application's font,
    // plain and bold, fills the font database's shared caches (the fallback
    // families above all), so that the dialog finds them there. Skipped
    // when the dialog is already waiting.
    if (!warmUp.dialogWaiting) {
      QFont font = QGuiApplication::font();
      const QString sample =
          QString::fromUtf8(ProductBrand::displayName.data(),
                            static_cast<qsizetype>(ProductBrand::displayName.size()));
      QFontMetrics(font).boundingRect(sample);
      font.setBold(true);
      QFontMetrics(font).boundingRect(sample);
    }
  });
}

void startToolkitWarmUp(const std::filesystem::path& bundle, int iconPixels) {
  warmUp.bus = std::thread([] { QDBusConnection::sessionBus(); });
  warmUp.made = true;
  warmUp.applicationMade.set_value({bundle, iconPixels});
}

QImage shownIconImage(int iconPixels) {
  warmUp.dialogWaiting = true;
  if (warmUp.fonts.joinable()) warmUp.fonts.join();
  return warmUp.shownPixels == iconPixels ? warmUp.shown : QImage();
}

void finishToolkitWarmUp() { warmUp.finish(); }
