#include "platform/desktop/qt/startup.h"

#include <fontconfig/fontconfig.h>

#include <QDBusConnection>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <atomic>
#include <thread>

#include "brand/product_brand.h"
#include "platform/desktop/qt/icons.h"
#include "platform/process/environment.h"

namespace {

struct WarmUp {
  std::thread fonts;  // fontconfig, the font database, the shown icon, the first text
  std::thread bus;
  QImage shown;
  int shownPixels = 0;
  std::filesystem::path bundle;
  std::atomic<bool> dialogWaiting = false;

  void finish() {
    for (std::thread* thread : {&fonts, &bus}) {
      if (thread->joinable()) thread->join();
    }
  }
  // A run joins them at the dialog; this keeps any other way out clean.
  ~WarmUp() { finish(); }
};

WarmUp warmUp;

// The first text set in the application's font, plain and bold: it fills
// the font database's shared caches (the fallback families above all), so
// that the dialog finds them there.
void setFirstText() {
  QFont font = QGuiApplication::font();
  const QString sample = QString::fromUtf8(
      ProductBrand::displayName.data(), static_cast<qsizetype>(ProductBrand::displayName.size()));
  QFontMetrics(font).boundingRect(sample);
  font.setBold(true);
  QFontMetrics(font).boundingRect(sample);
}

}  // namespace

void startToolkitWarmUp(const std::filesystem::path& bundle, int iconPixels) {
  warmUp.bundle = bundle;
  // Started only now: beside the application object's own start-up, which
  // maps and unmaps libraries all along, a second thread slowed both.
  warmUp.fonts = std::thread([bundle, iconPixels] {
    FcInit();
    QFontDatabase::families();
    warmUp.shown = bundleIconImage(bundle, iconPixels);
    warmUp.shownPixels = iconPixels;
    // Done while the probe waits; not once the dialog waits for this thread.
    if (!warmUp.dialogWaiting) setFirstText();
  });
  // Only a bus the session names: without one the bus library would go
  // looking for a bus to start on a thread of ours.
  if (named("DBUS_SESSION_BUS_ADDRESS")) {
    warmUp.bus = std::thread([] { QDBusConnection::sessionBus(); });
  }
}

ShownIcon shownIcon() {
  warmUp.dialogWaiting = true;
  if (warmUp.fonts.joinable()) warmUp.fonts.join();
  return {warmUp.shown, warmUp.shownPixels, warmUp.bundle};
}

void finishToolkitWarmUp() { warmUp.finish(); }
