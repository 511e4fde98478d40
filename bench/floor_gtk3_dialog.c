/* The GTK desktops' floor: the fastest bare program that shows the same
 * GtkMessageDialog with the same texts: gtk_init rather than an application
 * (no bus name to claim), no probe, no bundle, no module loading. Exits on
 * the first response. */
#include <gtk/gtk.h>

enum { kCopy = 1 };

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* dialog = gtk_message_dialog_new(NULL, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                             GTK_BUTTONS_NONE, "Velmarine Local");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           "Version 1.0.0 is ready. Formats: pdf, docx, odt, rtf. "
                                           "Sessions in use: 1 of 4. Documents stay on this "
                                           "computer.");
  gtk_window_set_title(GTK_WINDOW(dialog), "Velmarine Local");
  gtk_dialog_add_button(GTK_DIALOG(dialog), "Close", GTK_RESPONSE_CLOSE);
  GtkWidget* copy = gtk_dialog_add_button(GTK_DIALOG(dialog), "Copy diagnostics", kCopy);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kCopy);
  gtk_widget_grab_focus(copy);
  gtk_window_present(GTK_WINDOW(dialog));
  gtk_dialog_run(GTK_DIALOG(dialog));
  return 0;
}
