/*
 * Takes a window's pixels from the X server and derives a dialog's background and button colours
 * from them. A single capture may catch a window half drawn, so captures are repeated until two
 * agree, and the colours can in turn be polled until they come near the expected ones. Failure
 * travels as an empty picture, which yields zero for both colours. Each capture opens its own
 * connection, so no state is kept between calls.
 */
#include "support/window_picture.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <utility>

namespace {

// With leaveOut set, except is not counted; it is also the result when nothing was counted. On a
// tie the lowest colour value wins, since the map is ordered and max_element keeps the first
// maximum.
template <typename Pixels>
std::uint32_t mostCommon(const Pixels& pixels, std::uint32_t except, bool leaveOut) {
  std::map<std::uint32_t, int> counts;
  for (const std::uint32_t pixel : pixels) {
    if (!leaveOut || pixel != except) ++counts[pixel];
  }
  const auto most =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? except : most->first;
}

}  // namespace

WindowPicture takeWindowPicture(const std::string& window) {
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(
      xcb_connect(nullptr, nullptr), xcb_disconnect);
  if (xcb_connection_has_error(c.get())) return {};
  const auto id = static_cast<xcb_window_t>(std::strtoul(window.c_str(), nullptr, 10));
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), id), nullptr), std::free);
  if (!geometry) return {};
  // The server refuses an area reaching outside the window, so one that shrank since the geometry
  // was read gives no image and an empty picture.
  const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
      xcb_get_image_reply(c.get(),
                          xcb_get_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0,
                                        geometry->width, geometry->height, ~0u),
                          nullptr),
      std::free);
  // Both depths a toolkit's window has on a 24-bit screen come as 32 bits a
  // pixel, blue first.
  if (!image || (image->depth != 24 && image->depth != 32)) return {};
  const int length = xcb_get_image_data_length(image.get());
  // The loop below reads four bytes for each pixel, so a shorter reply must be turned away first.
  if (length < geometry->width * geometry->height * 4) return {};
  WindowPicture picture{geometry->width, geometry->height, {}};
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  const std::uint8_t* data = xcb_get_image_data(image.get());
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    std::uint32_t value;
    std::memcpy(&value, data + 4 * i, 4);
    // Drops the top byte, which is alpha or padding, so that equal colours compare equal at either
    // depth.
    picture.pixels[i] = value & 0xffffff;
  }
  return picture;
}

WindowPicture takeDrawnWindowPicture(const std::string& window) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  WindowPicture last = takeWindowPicture(window);
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WindowPicture picture = takeWindowPicture(window);
    const bool drawn =
        !picture.pixels.empty() &&
        std::any_of(picture.pixels.begin(), picture.pixels.end(),
                    [&](std::uint32_t pixel) { return pixel != picture.pixels.front(); });
    // A failed or single-coloured capture never counts as drawn, but it still replaces last, so
    // the two matching captures must be consecutive.
    if (drawn && picture.width == last.width && picture.height == last.height &&
        picture.pixels == last.pixels) {
      return picture;
    }
    last = std::move(picture);
  }
  return {};
}

DialogColours dialogColours(const WindowPicture& picture) {
  DialogColours colours;
  colours.background = mostCommon(picture.pixels, 0, false);
  const auto row = [&](int y) {
    return std::vector<std::uint32_t>(picture.pixels.begin() + y * picture.width,
                                      picture.pixels.begin() + (y + 1) * picture.width);
  };
  // A row is background when nothing but the background shows in it, past
  // the window's outermost columns (where a theme may draw a border).
  const auto background = [&](int y) {
    const auto line = row(y);
    // Narrow windows skip less, so the range stays valid: 400 columns skip 3 at each side, 8 skip
    // 2.
    const int edge = std::min(3, picture.width / 4);
    return std::all_of(line.begin() + edge, line.end() - edge,
                       [&](std::uint32_t pixel) { return pixel == colours.background; });
  };
  // Climbs past the margin under the buttons, then to the top of their band. With buttons in rows
  // 160 to 189 of 200, bottom stops at 189, top at 160, and row 174 is sampled. An empty or wholly
  // background picture leaves bottom at -1 and button at 0.
  int bottom = picture.height - 1;
  while (bottom >= 0 && background(bottom)) --bottom;
  int top = bottom;
  while (top > 0 && !background(top - 1)) --top;
  if (bottom < 0) return colours;
  colours.button = mostCommon(row((top + bottom) / 2), colours.background, true);
  return colours;
}

bool coloursMatch(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (const int shift : {0, 8, 16}) {
    // The channels become int before the subtraction, as an unsigned difference would wrap: 0x10
    // against 0x12 gives 2 and matches at tolerance 2.
    if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) >
        tolerance) {
      return false;
    }
  }
  return true;
}

std::string colourName(std::uint32_t colour) {
  // Exactly room for the hash, six digits and the NUL; the mask below keeps it to six digits.
  char name[8];
  std::snprintf(name, sizeof name, "#%06x", colour & 0xffffff);
  return name;
}

DialogColours dialogColoursOnceLike(const std::string& window, const DialogColours& expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  DialogColours colours;
  // The deadline is checked only after an attempt, so there is at least one, and the last may run
  // past it by the time a capture takes to settle.
  do {
    colours = dialogColours(takeDrawnWindowPicture(window));
  } while (!(coloursMatch(colours.background, expected.background, 2) &&
             coloursMatch(colours.button, expected.button, 2)) &&
           std::chrono::steady_clock::now() < deadline);
  return colours;
}
