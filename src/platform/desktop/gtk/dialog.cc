#include "platform/desktop/gtk/dialog.h"

#include <adwaita.h>

#include <algorithm>
#include <string>

#include "brand/product_brand.h"
#include "platform/desktop/text_runs.h"

namespace {

void setHidden(GtkWidget* widget, bool hidden) {
  gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN, hidden, -1);
}

// libadwaita 1.2 keeps the responses twice, in a row and in a column for
// narrow windows, inside a private AdwSqueezer that shows one of the two;
// screen readers would meet every button twice. Only the one shown is told,
// whichever it is at the time. Tied to that version's layout: later ones lay
// the responses out without a squeezer, and this finds none to follow.
void tellOnlyTheShownResponses(AdwSqueezer* squeezer) {
  GtkWidget* shown = adw_squeezer_get_visible_child(squeezer);
  for (GtkWidget* box = gtk_widget_get_first_child(GTK_WIDGET(squeezer)); box;
       box = gtk_widget_get_next_sibling(box)) {
    const bool hidden =
        shown ? box != shown : box != gtk_widget_get_first_child(GTK_WIDGET(squeezer));
    setHidden(box, hidden);
    for (GtkWidget* button = gtk_widget_get_first_child(box); button;
         button = gtk_widget_get_next_sibling(button)) {
      setHidden(button, hidden);
    }
  }
}

void followTheShownResponses(GtkWidget* widget) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (ADW_IS_SQUEEZER(child)) {
      tellOnlyTheShownResponses(ADW_SQUEEZER(child));
      g_signal_connect(child, "notify::visible-child",
                       G_CALLBACK(+[](AdwSqueezer* squeezer, GParamSpec*, gpointer) {
                         tellOnlyTheShownResponses(squeezer);
                       }),
                       nullptr);
      continue;
    }
    followTheShownResponses(child);
  }
}

// Each response button is named by its label, once: GTK 4.8 names it by its
// label and by the label inside it as well ("Close Close"), and shows that
// inner label to screen readers on its own.
void nameButtons(GtkWidget* widget) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_BUTTON(child)) {
      if (const char* label = gtk_button_get_label(GTK_BUTTON(child))) {
        gtk_accessible_reset_relation(GTK_ACCESSIBLE(child), GTK_ACCESSIBLE_RELATION_LABELLED_BY);
        gtk_accessible_update_property(GTK_ACCESSIBLE(child), GTK_ACCESSIBLE_PROPERTY_LABEL, label,
                                       -1);
        for (GtkWidget* inner = gtk_widget_get_first_child(child); inner;
             inner = gtk_widget_get_next_sibling(inner)) {
          gtk_accessible_update_state(GTK_ACCESSIBLE(inner), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
        }
      }
      continue;
    }
    nameButtons(child);
  }
}

void setButtonsFocusable(GtkWidget* widget, bool focusable) {
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_BUTTON(child)) {
      gtk_widget_set_focusable(child, focusable);
      continue;
    }
    setButtonsFocusable(child, focusable);
  }
}

// Copy takes the focus once, and only now: the buttons were kept from it.
void focusCopyOnce(GtkWindow* window) {
  if (g_object_get_data(G_OBJECT(window), "focus-given")) return;
  g_object_set_data(G_OBJECT(window), "focus-given", GINT_TO_POINTER(1));
  setButtonsFocusable(GTK_WIDGET(window), true);
  if (GtkWidget* copy = gtk_window_get_default_widget(window)) gtk_widget_grab_focus(copy);
}

// Orca 43 hears GTK 4.8's window only through the focus, and only once the
// window is active: focus moved while the window maps is reported before its
// objects answer on the bus and dropped, and no activation of the window is
// ever reported. So no button can take the focus until the window is active;
// then Copy takes it. A key reaching the window first (the compositor gave it
// the keyboard, and tells it so later or never) gives it at once, and goes on
// to the dialog, where Enter and Escape answer with or without a focus.
void focusCopyOnceActive(GtkWidget* dialog) {
  setButtonsFocusable(dialog, false);
  g_signal_connect(dialog, "notify::is-active",
                   G_CALLBACK(+[](GtkWindow* window, GParamSpec*, gpointer) {
                     if (gtk_window_is_active(window)) focusCopyOnce(window);
                   }),
                   nullptr);
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey* controller, guint, guint, GdkModifierType,
                                  gpointer) -> gboolean {
                     focusCopyOnce(GTK_WINDOW(
                         gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller))));
                     return FALSE;
                   }),
                   nullptr);
  gtk_widget_add_controller(dialog, keys);
}

// Room the heading, the responses, the paddings around them and the shell's
// top bar take beside the body, in logical pixels, with a margin.
constexpr int kBesideTheBody = 240;
// The body's width in the alert's narrowest layout.
constexpr int kNarrowestBody = 240;

int monitorHeight() {
  GListModel* monitors = gdk_display_get_monitors(gdk_display_get_default());
  auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
  if (!monitor) return 0;
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  // GTK 4.8 tells the size in device pixels under mutter's usual (physical)
  // layout of a scaled monitor; divided, it holds under either layout, if
  // smaller than it could be under the logical one.
  const int scale = std::max(gdk_monitor_get_scale_factor(monitor), 1);
  g_object_unref(monitor);
  return area.height / scale;
}

// The body as the alert shows it; one taller than the monitor leaves room
// for scrolls inside the alert instead, in a label styled as the body, so
// that the heading and the responses stay on screen and the window stays
// within what the renderer can draw.
void setBody(AdwMessageDialog* message, const std::string& text) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  gtk_label_set_xalign(GTK_LABEL(label), 0.5);
  gtk_widget_add_css_class(label, "body");
  g_object_ref_sink(label);
  PangoLayout* oneLine = gtk_widget_create_pango_layout(label, text.c_str());
  const bool wideRun = hasRunWiderThan(oneLine, kNarrowestBody);
  g_object_unref(oneLine);
  if (wideRun) {
    gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  }
  const int room = std::max(monitorHeight() - kBesideTheBody, 120);
  int height = 0;
  gtk_widget_measure(label, GTK_ORIENTATION_VERTICAL, kNarrowestBody, nullptr, &height, nullptr,
                     nullptr);
  if (height <= room) {
    g_object_unref(label);
    adw_message_dialog_set_body(message, text.c_str());
    return;
  }
  GtkWidget* scroll = gtk_scrolled_window_new();
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  // Taller than the room, so as tall as the room.
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scroll), room);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroll), room);
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroll), label);
  g_object_unref(label);
  adw_message_dialog_set_extra_child(message, scroll);
}

}  // namespace

GtkWidget* newStatusDialog(const DialogContents& contents) {
  // Orca 43 announces a new window's heading only where its role is a
  // dialog's, and reads its text only from its description, since GTK 4.8
  // tells no label as showing: a dialog, described by the body.
  GtkWidget* dialog = GTK_WIDGET(g_object_new(ADW_TYPE_MESSAGE_DIALOG, "accessible-role",
                                              GTK_ACCESSIBLE_ROLE_DIALOG, nullptr));
  AdwMessageDialog* message = ADW_MESSAGE_DIALOG(dialog);
  adw_message_dialog_set_heading_use_markup(message, FALSE);
  adw_message_dialog_set_heading(message, contents.headline.c_str());
  // What the service sent is text, never markup.
  adw_message_dialog_set_body_use_markup(message, FALSE);
  setBody(message, contents.shownText);
  gtk_accessible_update_property(GTK_ACCESSIBLE(dialog), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                 contents.shownText.c_str(), -1);
  // GNOME's order: the action that only closes on the left.
  adw_message_dialog_add_response(message, kCloseResponse, contents.secondButton.c_str());
  adw_message_dialog_add_response(message, kCopyResponse, contents.firstButton.c_str());
  adw_message_dialog_set_response_appearance(message, kCopyResponse, ADW_RESPONSE_SUGGESTED);
  adw_message_dialog_set_default_response(message, kCopyResponse);
  adw_message_dialog_set_close_response(message, kCloseResponse);
  gtk_window_set_title(GTK_WINDOW(dialog), contents.headline.c_str());
  followTheShownResponses(dialog);
  nameButtons(dialog);
  focusCopyOnceActive(dialog);
  return dialog;
}

DialogChoice runGtkDialog(const DialogContents& contents) {
  GtkWidget* dialog = newStatusDialog(contents);
  struct Wait {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::string response;
  } wait;
  g_signal_connect(dialog, "response",
                   G_CALLBACK(+[](AdwMessageDialog*, const char* response, gpointer data) {
                     auto* waiting = static_cast<Wait*>(data);
                     waiting->response = response;
                     g_main_loop_quit(waiting->loop);
                   }),
                   &wait);
  gtk_window_present(GTK_WINDOW(dialog));
  // The window went out under the desktop file's identifier; screen readers
  // ask for the program's name from now on and announce the display name.
  g_set_prgname(std::string(ProductBrand::displayName).c_str());
  g_main_loop_run(wait.loop);
  g_main_loop_unref(wait.loop);
  // Closed by the response itself; gone from the screen before the run goes on.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  return wait.response == kCopyResponse ? DialogChoice::firstButton : DialogChoice::secondButton;
}
