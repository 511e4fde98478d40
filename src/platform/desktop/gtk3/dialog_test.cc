// GTK 3's dialog in this process, on the Xfce session the test command
// starts. A binary of its own: GTK 4, which the other tests link, exports
// the same symbols.
#include "platform/desktop/gtk3/dialog.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "brand/product_brand.h"
#include "platform/desktop/gtk3/display.h"
#include "presentation/status_texts.h"
#include "support/bidi_formats.h"
#include "support/string_views.h"

namespace {

void openDisplayOnce() {
  static const bool opened = [] {
    std::vector<UnusableDisplay> unusable;
    return openGtk3Display(unusable) == DesktopSession::x11;
  }();
  ASSERT_TRUE(opened);
}

DialogContents contentsFor(bool russian, const std::vector<std::string>& formats) {
  const StatusTexts texts = statusTexts(russian, "1.0.0", true, viewsOf(formats), 12, 40);
  return {std::string(ProductBrand::displayName),
          texts.informativeText,
          texts.shownText,
          texts.copyTitle,
          texts.closeTitle,
          texts.accessibleText};
}

// Every widget of the type under the widget, depth first (the buttons in
// their order), visible or not.
void collect(GtkWidget* widget, GType type, std::vector<GtkWidget*>& found) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) found.push_back(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child; child = child->next) {
    collect(GTK_WIDGET(child->data), type, found);
  }
  g_list_free(children);
}

std::vector<GtkWidget*> all(GtkWidget* widget, GType type) {
  std::vector<GtkWidget*> found;
  collect(widget, type, found);
  return found;
}

// The visible label that shows the text, or nullptr.
GtkLabel* labelShowing(GtkWidget* dialog, const std::string& text) {
  for (GtkWidget* label : all(dialog, GTK_TYPE_LABEL)) {
    if (gtk_widget_get_visible(label) && gtk_label_get_text(GTK_LABEL(label)) == text) {
      return GTK_LABEL(label);
    }
  }
  return nullptr;
}

GdkRectangle workArea() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return area;
}

std::vector<std::string> longNames(std::size_t count) {
  std::vector<std::string> formats;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = "application/vnd.velmarine-document-" + std::to_string(i) + "+";
    name.resize(58, 'x');
    formats.push_back(name);
  }
  return formats;
}

}  // namespace

// Heading and body as the toolkit's plain text, never markup; Close then
// Copy, Copy the default and focused, in the brand's words.
TEST(Gtk3Dialog, PlainTextsAndTheButtonsInTheDesktopsOrder) {
  openDisplayOnce();
  const struct {
    const char* row;
    bool russian;
    std::vector<std::string> formats;
  } cases[] = {
      {"English", false, {"pdf", "docx"}},
      {"Russian", true, {"pdf", "docx"}},
      {"markup in a format", false, {"<b>bold</b>", "<span foreground='red'>x</span>", "&amp;"}},
  };
  for (const auto& c : cases) {
    const DialogContents contents = contentsFor(c.russian, c.formats);
    GtkWidget* dialog = newStatusDialog(contents);
    for (const std::string& text : {contents.headline, contents.shownText}) {
      GtkLabel* label = labelShowing(dialog, text);
      ASSERT_TRUE(label) << c.row << ": " << text;
      EXPECT_FALSE(gtk_label_get_use_markup(label)) << c.row;
      EXPECT_FALSE(gtk_label_get_selectable(label)) << c.row;
    }
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), contents.headline.c_str()) << c.row;
    std::vector<std::string> buttons;
    for (GtkWidget* button : all(dialog, GTK_TYPE_BUTTON)) {
      buttons.emplace_back(gtk_button_get_label(GTK_BUTTON(button)));
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{contents.secondButton, contents.firstButton}))
        << c.row;
    GtkWidget* copy = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), kCopyResponse);
    ASSERT_TRUE(copy) << c.row;
    EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(copy)), contents.firstButton) << c.row;
    EXPECT_TRUE(gtk_widget_has_default(copy)) << c.row;
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog)), copy) << c.row;
    gtk_widget_destroy(dialog);
  }
}

// A body that fits is the dialog's own; a longer one scrolls inside it, no
// taller than the work area leaves room for; a run wider than the body
// breaks inside its words, so the dialog is never wider than the screen.
TEST(Gtk3Dialog, ALongBodyScrollsAndLongRunsBreak) {
  openDisplayOnce();
  const struct {
    const char* row;
    std::vector<std::string> formats;
    bool scrolls;
    PangoWrapMode wrap;
  } cases[] = {
      {"two formats", {"pdf", "docx"}, false, PANGO_WRAP_WORD},
      {"a 320-character word", {"pdf", std::string(320, 'w')}, false, PANGO_WRAP_WORD_CHAR},
      {"1,200 long names", longNames(1200), true, PANGO_WRAP_WORD},
  };
  const GdkRectangle area = workArea();
  for (const auto& c : cases) {
    const DialogContents contents = contentsFor(false, c.formats);
    GtkWidget* dialog = newStatusDialog(contents);
    GtkLabel* body = labelShowing(dialog, contents.shownText);
    ASSERT_TRUE(body) << c.row;
    EXPECT_TRUE(gtk_label_get_line_wrap(body)) << c.row;
    EXPECT_EQ(gtk_label_get_line_wrap_mode(body), c.wrap) << c.row;
    const std::vector<GtkWidget*> scrolls = all(dialog, GTK_TYPE_SCROLLED_WINDOW);
    EXPECT_EQ(scrolls.size(), c.scrolls ? 1u : 0u) << c.row;
    if (!scrolls.empty()) {
      EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(body)), gtk_bin_get_child(GTK_BIN(scrolls[0])))
          << c.row << ": the body scrolls";
    }
    int naturalWidth = 0, naturalHeight = 0;
    gtk_widget_get_preferred_width(dialog, nullptr, &naturalWidth);
    gtk_widget_get_preferred_height_for_width(dialog, naturalWidth, nullptr, &naturalHeight);
    EXPECT_LT(naturalWidth, area.width) << c.row;
    EXPECT_LT(naturalHeight, area.height) << c.row;
    gtk_widget_destroy(dialog);
  }
}

// Whatever a format holds, the toolkit lays out the program's sentence in
// its own order: "12 of 40" reads left to right.
TEST(Gtk3Dialog, TheServicesTextCannotReorderTheSentence) {
  openDisplayOnce();
  for (const BidiFormats& c : kBidiFormats) {
    const DialogContents contents = contentsFor(false, c.formats);
    GtkWidget* dialog = newStatusDialog(contents);
    GtkLabel* body = labelShowing(dialog, contents.shownText);
    ASSERT_TRUE(body) << c.row;
    EXPECT_EQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(body))),
              contents.accessibleText)
        << c.row << ": screen readers read it without the isolates";
    PangoLayout* layout =
        gtk_widget_create_pango_layout(GTK_WIDGET(body), contents.shownText.c_str());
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
    gtk_widget_destroy(dialog);
  }
}
