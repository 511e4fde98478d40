// The GNOME alert in this process, on the real headless mutter the test
// command starts.
#include "platform/desktop/gtk/dialog.h"

#include <adwaita.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/desktop/gtk/display.h"
#include "presentation/status_dialog.h"
#include "presentation/status_texts.h"
#include "support/bidi_formats.h"
#include "support/string_views.h"

namespace {

void openDisplayOnce() {
  static const bool opened = [] {
    std::vector<UnusableDisplay> unusable;
    return openGtkDisplay(unusable) == DesktopSession::wayland;
  }();
  ASSERT_TRUE(opened);
}

// The first widget of the type under the widget, depth first, or nullptr.
GtkWidget* find(GtkWidget* widget, GType type) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type) && gtk_widget_get_visible(widget)) return widget;
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* found = find(child, type)) return found;
  }
  return nullptr;
}

// Every visible label's text under the widget.
void labels(GtkWidget* widget, std::vector<std::string>& texts) {
  if (GTK_IS_LABEL(widget) && gtk_widget_get_visible(widget)) {
    texts.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    labels(child, texts);
  }
}

}  // namespace

// A body that fits is the alert's own; a longer one scrolls inside it, no
// taller than the monitor leaves room for, every word still wrapping.
TEST(GnomeDialog, ALongBodyScrollsInsideTheAlert) {
  openDisplayOnce();
  const auto names = [](std::size_t count) {
    std::vector<std::string> formats;
    for (std::size_t i = 0; i < count; ++i) {
      std::string name = "application/vnd.velmarine-document-" + std::to_string(i) + "+";
      name.resize(58, 'x');
      formats.push_back(name);
    }
    return formats;
  };
  const struct {
    const char* row;
    std::vector<std::string> formats;
    bool scrolls;
    PangoWrapMode wrap;   // how the scrolled body breaks its lines
    std::size_t leftOut;  // the formats the window leaves out
  } cases[] = {
      {"two formats", {"pdf", "docx"}, false, PANGO_WRAP_WORD, 0},
      {"a 320-character word", {"pdf", std::string(320, 'w')}, false, PANGO_WRAP_WORD_CHAR, 0},
      {"1,200 long names", names(1200), true, PANGO_WRAP_WORD_CHAR, 1200 - 64},
      // Each adds a separator to what the window lays out, if nothing else;
      // the window lists as many of them as it lists of any short names.
      {"340,000 empty names", std::vector<std::string>(340000), false, PANGO_WRAP_WORD_CHAR,
       340000 - 64},
      {"200,000 one-character names", std::vector<std::string>(200000, "x"), false, PANGO_WRAP_WORD,
       200000 - 64},
  };
  GListModel* monitors = gdk_display_get_monitors(gdk_display_get_default());
  auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
  ASSERT_TRUE(monitor);
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  g_object_unref(monitor);
  for (const auto& c : cases) {
    const StatusTexts texts = statusTexts(false, "1.0.0", true, viewsOf(c.formats), 1, 4);
    const DialogContents contents = statusDialog(texts);
    GtkWidget* dialog = newStatusDialog(contents);
    std::vector<std::string> shown;
    labels(dialog, shown);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), contents.shownText), 1) << c.row;
    const std::string more = c.leftOut ? ", " + std::to_string(c.leftOut) + " more." : " more.";
    EXPECT_EQ(contents.shownText.find(more) != std::string::npos, c.leftOut > 0)
        << c.row << ": the list cut with how many were left out";
    GtkWidget* scroll = find(dialog, GTK_TYPE_SCROLLED_WINDOW);
    EXPECT_EQ(scroll != nullptr, c.scrolls) << c.row;
    if (scroll) {
      EXPECT_LT(gtk_scrolled_window_get_max_content_height(GTK_SCROLLED_WINDOW(scroll)),
                area.height)
          << c.row;
      GtkWidget* label = find(scroll, GTK_TYPE_LABEL);
      ASSERT_TRUE(label) << c.row;
      EXPECT_TRUE(gtk_label_get_wrap(GTK_LABEL(label))) << c.row;
      EXPECT_EQ(gtk_label_get_wrap_mode(GTK_LABEL(label)), c.wrap) << c.row;
      EXPECT_FALSE(gtk_label_get_use_markup(GTK_LABEL(label))) << c.row;
    }
    EXPECT_STREQ(adw_message_dialog_get_default_response(ADW_MESSAGE_DIALOG(dialog)), kCopyResponse)
        << c.row;
    EXPECT_STREQ(adw_message_dialog_get_close_response(ADW_MESSAGE_DIALOG(dialog)), kCloseResponse)
        << c.row;
    gtk_window_destroy(GTK_WINDOW(dialog));
  }
}

// Whatever a format holds, the toolkit lays out the program's sentence in
// its own order: "12 of 40" reads left to right.
TEST(GnomeDialog, TheServicesTextCannotReorderTheSentence) {
  openDisplayOnce();
  for (const BidiFormats& c : kBidiFormats) {
    const StatusTexts texts = statusTexts(false, "1.0.0", true, viewsOf(c.formats), 12, 40);
    const DialogContents contents = statusDialog(texts);
    GtkWidget* dialog = newStatusDialog(contents);
    std::vector<std::string> shown;
    labels(dialog, shown);
    ASSERT_EQ(std::count(shown.begin(), shown.end(), contents.shownText), 1) << c.row;
    // Laid out on one line, in the dialog's font, as the label's text.
    PangoLayout* layout = gtk_widget_create_pango_layout(dialog, contents.shownText.c_str());
    const std::string phrase = "Sessions in use: 12 of 40. Documents";
    const std::size_t at = contents.shownText.find(phrase);
    ASSERT_NE(at, std::string::npos) << c.row;
    for (std::size_t i = at; i + 1 < at + phrase.size(); ++i) {
      PangoRectangle here{}, next{};
      pango_layout_index_to_pos(layout, static_cast<int>(i), &here);
      pango_layout_index_to_pos(layout, static_cast<int>(i + 1), &next);
      EXPECT_LT(here.x, next.x) << c.row << ": \"" << phrase << "\" out of order at " << i - at;
    }
    g_object_unref(layout);
    gtk_window_destroy(GTK_WINDOW(dialog));
  }
}
