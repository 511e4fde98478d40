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
      {"GNOME", false, qt},  // mutter frames X11 windows itself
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

// GTK 3 and GTK 4 cannot both start in one process: after a module that
// started one (and could not use the display), the other's module is passed
// over, and so is Qt after GTK 4 (it loads GTK 3 for its platform theme).
TEST(ToolkitOrder, NoGtkStartsBesideTheOther) {
  using enum DesktopToolkit;
  const struct {
    const char* row;
    DesktopToolkit toolkit;
    StartedGtk started;
    bool mayStart;
  } cases[] = {
      {"GTK 4 first", gtk, StartedGtk::none, true},
      {"GTK 3 first", gtk3, StartedGtk::none, true},
      {"Qt first", qt, StartedGtk::none, true},
      {"GTK 4 after GTK 4", gtk, StartedGtk::gtk4, true},
      {"GTK 3 after GTK 3", gtk3, StartedGtk::gtk3, true},
      {"GTK 3 after GTK 4", gtk3, StartedGtk::gtk4, false},
      {"GTK 4 after GTK 3", gtk, StartedGtk::gtk3, false},
      {"Qt after GTK 3", qt, StartedGtk::gtk3, true},
      {"Qt after GTK 4", qt, StartedGtk::gtk4, false},  // its GTK 3 platform theme
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mayStartAfter(c.toolkit, c.started), c.mayStart) << c.row;
  }
}
