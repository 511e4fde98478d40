#include "platform/desktop/qt/icons.h"

#include <QApplication>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QtMath>
#include <iterator>
#include <string>
#include <utility>

namespace {

std::filesystem::path iconFile(const std::filesystem::path& bundle, int size) {
  return bundle / "Contents" / "Resources" / "icons" / (std::to_string(size) + ".png");
}

// Read as PNG outright: asking the image plugins which of them reads the
// file would load every one of them.
QImage pngImage(const std::filesystem::path& file) {
  QImageReader reader(QString::fromStdString(file), "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

}  // namespace

QIcon bundleIcon(const std::filesystem::path& bundle) {
  // Every size the bundle has; a theme lookup would cost more than the rest
  // of the start-up.
  QIcon icon;
  for (const int size : kBundleIconSizes) {
    QImage image = pngImage(iconFile(bundle, size));
    // In the form the window system takes, converted in place, so that no
    // second copy of any size is made.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    icon.addPixmap(QPixmap::fromImage(std::move(image)));
  }
  return icon;
}

QImage bundleIconImage(const std::filesystem::path& bundle, int pixels) {
  // The smallest size that is not scaled up, else the largest.
  int chosen = kBundleIconSizes[std::size(kBundleIconSizes) - 1];
  for (const int size : kBundleIconSizes) {
    if (size >= pixels) {
      chosen = size;
      break;
    }
  }
  return pngImage(iconFile(bundle, chosen));
}

int messageBoxIconPixels() {
  const int side = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
  const QScreen* screen = QGuiApplication::primaryScreen();
  return qCeil(side * (screen ? screen->devicePixelRatio() : 1.0));
}
