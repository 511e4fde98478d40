/*
 * Table test of which toolkit comes first for a given desktop list and display kind.
 */
#include "platform/desktop/session.h"

#include <gtest/gtest.h>

TEST(ToolkitOrder, GnomesOwnToolkitOnlyOnAGnomeWaylandSession) {
  using enum DesktopToolkit;
  // An entry must equal GNOME exactly: "GNOMEish" and "gnome" get Qt, while "ubuntu:GNOME" matches
  // on its second entry.
  const struct {
    const char* currentDesktop;
    bool wayland;
    DesktopToolkit first;
  } cases[] = {
      {"GNOME", true, gtk},        {"ubuntu:GNOME", true, gtk}, {"GNOME-Classic:GNOME", true, gtk},
      {"GNOME", false, qt},  // mutter frames X11 windows itself
      {"KDE", true, qt},           {"sway", true, qt},          {"", true, qt},
      {"GNOME-Classic", true, qt},  // a list entry, not a prefix
      {"gnome", true, qt},         {"XFCE:GNOMEish", true, qt},
  };
  for (const auto& c : cases) {
    const auto order = toolkitOrder(c.currentDesktop, c.wayland);
    EXPECT_EQ(order[0], c.first) << c.currentDesktop << (c.wayland ? " on Wayland" : " on X11");
    // Guards against one toolkit being listed twice.
    EXPECT_NE(order[1], order[0]) << c.currentDesktop << ": the other one as the fallback";
  }
}
