#include "platform/desktop/gtk3/dialog.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "brand/product_brand.h"
#include "platform/desktop/gtk3/display.h"
#include "platform/desktop/text_runs.h"

namespace {

// Room the heading, the buttons, the paddings around them and a window
// manager's frame take beside the body, in logical pixels, with a margin.
constexpr int kBesideTheBody = 200;
// The body is never shorter, however small the screen.
constexpr int kLowestBody = 120;

int workAreaHeight(GtkWidget* widget) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return 0;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return area.height;
}

// The message dialog's two labels, heading then body.
std::vector<GtkLabel*> messageLabels(GtkMessageDialog* message) {
  std::vector<GtkLabel*> found;
  GList* children =
      gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(message)));
  for (GList* child = children; child; child = child->next) {
    if (GTK_IS_LABEL(child->data)) found.push_back(GTK_LABEL(child->data));
  }
  g_list_free(children);
  return found;
}

// The width the body's lines are laid out at: the label's longest line, in
// its font's average characters.
int bodyLineWidth(GtkLabel* body) {
  PangoContext* context = gtk_widget_get_pango_context(GTK_WIDGET(body));
  PangoFontMetrics* metrics =
      pango_context_get_metrics(context, pango_context_get_font_description(context), nullptr);
  const int character = pango_font_metrics_get_approximate_char_width(metrics);
  pango_font_metrics_unref(metrics);
  const int chars = std::max(gtk_label_get_max_width_chars(body), 20);
  return PANGO_PIXELS(character * chars);
}

// A run wider than the body's lines breaks inside its words, which a label
// that breaks at words only would make as wide as the run; a body taller
// than the screen leaves room for scrolls inside the dialog, in the body's
// own label, so that the heading and the buttons stay on screen.
void fitBody(GtkMessageDialog* message, GtkLabel* body, const std::string& text) {
  PangoLayout* oneLine = gtk_widget_create_pango_layout(GTK_WIDGET(body), text.c_str());
  const bool wideRun = hasRunWiderThan(oneLine, bodyLineWidth(body));
  g_object_unref(oneLine);
  if (wideRun) gtk_label_set_line_wrap_mode(body, PANGO_WRAP_WORD_CHAR);
  int width = 0;
  gtk_widget_get_preferred_width(GTK_WIDGET(body), nullptr, &width);
  int height = 0;
  gtk_widget_get_preferred_height_for_width(GTK_WIDGET(body), width, nullptr, &height);
  const int room = std::max(workAreaHeight(GTK_WIDGET(message)) - kBesideTheBody, kLowestBody);
  if (height <= room) return;
  GtkWidget* area = gtk_message_dialog_get_message_area(message);
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  // Taller than the room, so as tall as the room; as wide as the body.
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scroll), room);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroll), room);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroll), TRUE);
  g_object_ref(body);
  gtk_container_remove(GTK_CONTAINER(area), GTK_WIDGET(body));
  gtk_container_add(GTK_CONTAINER(scroll), GTK_WIDGET(body));
  g_object_unref(body);
  gtk_box_pack_start(GTK_BOX(area), scroll, TRUE, TRUE, 0);
  gtk_widget_show(scroll);
}

// The sizes of the icon inside the bundle that window lists and docks draw
// from, Contents/Resources/icons/N.png.
constexpr int kWindowIconSizes[] = {16, 32, 48, 64, 128};

// The window's icons: the desktop's icon theme's for the desktop file's
// identifier where it has one (an installed copy), else the bundle's own.
// Set once the window is out, since no one sees them before.
void giveIcons(GtkWindow* window, const char* bundle) {
  const std::string name(ProductBrand::hostIdentifier);
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), name.c_str())) {
    gtk_window_set_icon_name(window, name.c_str());
    return;
  }
  GList* icons = nullptr;
  for (const int size : kWindowIconSizes) {
    const std::string path =
        std::string(bundle) + "/Contents/Resources/icons/" + std::to_string(size) + ".png";
    if (GdkPixbuf* icon = gdk_pixbuf_new_from_file(path.c_str(), nullptr)) {
      icons = g_list_append(icons, icon);
    }
  }
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

void setButtonsFocusable(GtkDialog* dialog, bool focusable) {
  for (const int response : {kCloseResponse, kCopyResponse}) {
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response)) {
      gtk_widget_set_can_focus(button, focusable);
    }
  }
}

// Copy takes the focus once the window has it, and only then: a screen
// reader announces a new window (its heading and text) when it hears that
// the window is active, and a focus it hears first it may read alone. Until
// then no button can take the focus; Enter (the default, Copy) and Escape
// answer the dialog with or without one.
void focusCopyOnceActive(GtkDialog* dialog) {
  gtk_window_set_focus(GTK_WINDOW(dialog), nullptr);
  setButtonsFocusable(dialog, false);
  g_signal_connect(
      dialog, "focus-in-event", G_CALLBACK(+[](GtkWidget* window, GdkEvent*, gpointer) -> gboolean {
        if (g_object_get_data(G_OBJECT(window), "focus-given")) return FALSE;
        g_object_set_data(G_OBJECT(window), "focus-given", GINT_TO_POINTER(1));
        // After the window's own accessible has told of it.
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            +[](gpointer data) -> gboolean {
              GtkDialog* shown = GTK_DIALOG(data);
              setButtonsFocusable(shown, true);
              gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(shown, kCopyResponse));
              return G_SOURCE_REMOVE;
            },
            g_object_ref(window), g_object_unref);
        return FALSE;
      }),
      nullptr);
}

}  // namespace

GtkWidget* newStatusDialog(const DialogContents& contents) {
  // No message type: GTK 3 draws no icon for one anyway, and would name the
  // window "Information" or "Warning" to screen readers instead of by its
  // heading.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                             GTK_BUTTONS_NONE, "%s", contents.headline.c_str());
  GtkMessageDialog* message = GTK_MESSAGE_DIALOG(dialog);
  // What the service sent is text, never markup.
  g_object_set(dialog, "use-markup", FALSE, "secondary-use-markup", FALSE, nullptr);
  gtk_message_dialog_format_secondary_text(message, "%s", contents.shownText.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), contents.headline.c_str());
  const std::vector<GtkLabel*> labels = messageLabels(message);
  for (GtkLabel* label : labels) {
    // Not selectable, as the platform alert's (Copy copies the report): the
    // focus and the reading go from the heading and the body to the buttons.
    gtk_label_set_selectable(label, FALSE);
    gtk_label_set_use_markup(label, FALSE);
  }
  if (labels.size() == 2) {
    fitBody(message, labels[1], contents.shownText);
    // Screen readers and braille displays take the label's name for its
    // text: the sentence as it reads, without the marks that keep it in
    // order on screen.
    atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(labels[1])),
                        contents.accessibleText.c_str());
  }
  // The GTK desktops' order: the action that only closes first, the one the
  // dialog is for last.
  GtkWidget* close =
      gtk_dialog_add_button(GTK_DIALOG(dialog), contents.secondButton.c_str(), kCloseResponse);
  GtkWidget* copy =
      gtk_dialog_add_button(GTK_DIALOG(dialog), contents.firstButton.c_str(), kCopyResponse);
  for (GtkWidget* button : {close, copy}) gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kCopyResponse);
  gtk_widget_grab_focus(copy);
  return dialog;
}

DialogChoice runGtk3Dialog(const DialogContents& contents, const char* bundle) {
  GtkWidget* dialog = newStatusDialog(contents);
  focusCopyOnceActive(GTK_DIALOG(dialog));
  activateOnceShown(dialog);
  // The accessibility bridge joins the screen reader's registry at the main
  // loop's first turn, in a source of the highest priority. A window that
  // becomes active before the registry has the program is never announced
  // (its activation goes unheard), so that turn comes before the window is
  // asked for: one turn, as a source that is always ready would never let a
  // loop of them end.
  g_main_context_iteration(nullptr, FALSE);
  gtk_window_present(GTK_WINDOW(dialog));
  giveIcons(GTK_WINDOW(dialog), bundle);
  // The window went out under the desktop file's identifier; screen readers
  // ask for the program's name from now on and announce the display name.
  g_set_prgname(std::string(ProductBrand::displayName).c_str());
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Gone from the screen before the run goes on.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return response == kCopyResponse ? DialogChoice::firstButton : DialogChoice::secondButton;
}
