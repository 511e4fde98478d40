#pragma once

#include <QIcon>
#include <QImage>
#include <filesystem>

// The sizes of the icon inside the bundle, Contents/Resources/icons/N.png.
inline constexpr int kBundleIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The bundle's icon at every size.
QIcon bundleIcon(const std::filesystem::path& bundle);

// The one size that best gives a side of this many pixels, decoded; safe on
// any thread.
QImage bundleIconImage(const std::filesystem::path& bundle, int pixels);

// The side, in device pixels, of the icon a new message box shows: on the
// primary screen, where a window without a parent is made.
int messageBoxIconPixels();
