#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A window's contents as the X server holds them: its own area, without the
// window manager's frame, as 0xRRGGBB values row by row.
struct WindowPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// The picture of the window (an X window id, as xdotool prints it); empty
// when the server has none.
WindowPicture takeWindowPicture(const std::string& window);

// The picture once the window has been drawn: the same twice running, and
// more than one colour (a window not yet drawn is all one), waiting at most
// 5 seconds; empty when it never settles.
WindowPicture takeDrawnWindowPicture(const std::string& window);

// What a theme paints a dialog with: the colour that covers most of the
// window, and the face of its buttons, read across the middle of the lowest
// band of rows that is not all background (the button row, at the bottom of
// every dialog), leaving out the background.
struct DialogColours {
  std::uint32_t background = 0;
  std::uint32_t button = 0;
};
DialogColours dialogColours(const WindowPicture& picture);

// Whether each channel of the two colours is within tolerance of the other.
bool coloursMatch(std::uint32_t a, std::uint32_t b, int tolerance);

// The window's colours once they are expected's, or as they are after 10
// seconds. A window's parts can reach the screen over several frames, and on
// a loaded machine a part-drawn window may stay unchanged longer than
// takeDrawnWindowPicture waits for it to settle.
DialogColours dialogColoursOnceLike(const std::string& window, const DialogColours& expected);

// "#rrggbb".
std::string colourName(std::uint32_t colour);
