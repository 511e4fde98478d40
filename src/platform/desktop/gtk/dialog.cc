#include "platform/desktop/gtk/dialog.h"

#include <adwaita.h>

#include <string>

#include "brand/product_brand.h"

namespace {

void setHidden(GtkWidget* widget, bool hidden) {
  gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN, hidden, -1);
}

// libadwaita keeps the responses twice, in a row and in a column for narrow
// windows, and shows one of the two; screen readers would meet every button
// twice. Only the one shown is told, whichever it is at the time.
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

}  // namespace

GtkWidget* newStatusDialog(const DialogContents& contents) {
  GtkWidget* dialog = GTK_WIDGET(
      g_object_new(ADW_TYPE_MESSAGE_DIALOG, "accessible-role", GTK_ACCESSIBLE_ROLE_ALERT, nullptr));
  AdwMessageDialog* message = ADW_MESSAGE_DIALOG(dialog);
  adw_message_dialog_set_heading_use_markup(message, FALSE);
  adw_message_dialog_set_heading(message, contents.headline.c_str());
  // What the service sent is text, never markup.
  adw_message_dialog_set_body_use_markup(message, FALSE);
  adw_message_dialog_set_body(message, contents.shownText.c_str());
  // GNOME's order: the action that only closes on the left.
  adw_message_dialog_add_response(message, kCloseResponse, contents.secondButton.c_str());
  adw_message_dialog_add_response(message, kCopyResponse, contents.firstButton.c_str());
  adw_message_dialog_set_response_appearance(message, kCopyResponse, ADW_RESPONSE_SUGGESTED);
  adw_message_dialog_set_default_response(message, kCopyResponse);
  adw_message_dialog_set_close_response(message, kCloseResponse);
  gtk_window_set_title(GTK_WINDOW(dialog), contents.headline.c_str());
  followTheShownResponses(dialog);
  nameButtons(dialog);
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
