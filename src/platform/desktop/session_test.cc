#include "platform/desktop/session.h"

#include <gtest/gtest.h>

#include <string>

TEST(ToolkitOrder, EachDesktopsOwnToolkitFirstThenTheOthers) {
  using enum DesktopToolkit;
  const struct {
    const char* currentDesktop;
    bool wayland;
    DesktopToolkit first;
  } cases[] = {
      {"GNOME", true, gtk},
      {"ubuntu:GNOME", true, gtk},  // an entry the program does not know is passed over
      {"GNOME-Classic:GNOME", true, gtk},
      {"GNOME", false, gtk},  // GNOME on X11 shows GNOME's alert too
      {"KDE", true, qt},
      {"LXQt", false, qt},
      {"sway", true, qt},
      {"", true, qt},
      {"X-Cinnamon", false, gtk3},
      {"XFCE", false, gtk3},
      {"XFCE", true, gtk3},
      {"MATE", false, gtk3},
      {"Budgie:GNOME", false, gtk3},  // the first known entry decides
      {"Budgie:GNOME", true, gtk3},
      {"Unity:Unity7:ubuntu", false, gtk3},
      {"LXDE", false, gtk3},
      {"KDE:XFCE", true, qt},
      {"GNOME-Classic", true, qt},  // a list entry, not a prefix
      {"gnome", true, qt},
      {"XFCE:GNOMEish", true, gtk3},
      {"XFCEish:GNOMEish", true, qt},
  };
  for (const auto& c : cases) {
    const auto order = toolkitOrder(c.currentDesktop, c.wayland);
    const std::string row = std::string(c.currentDesktop) + (c.wayland ? " on Wayland" : " on X11");
    EXPECT_EQ(order[0], c.first) << row;
    EXPECT_TRUE(order[0] != order[1] && order[1] != order[2] && order[0] != order[2])
        << row << ": each toolkit once, the others as fallbacks";
  }
}
