/* The alert these desktops' own applications show: a bare GTK 3
 * GtkMessageDialog (gtk_init, no application object) with the program's
 * heading, status and buttons, Copy the default and focused. The tests show
 * it beside the program's dialog in the same session to compare how the
 * desktop's theme draws both. Prints the answer ("copy" or "close") and
 * exits 0.
 * Usage: reference_alert TITLE HEADING STATUS */
#include <gtk/gtk.h>
#include <stdio.h>

enum { kCopy = 1 };

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 4) {
    fprintf(stderr, "usage: reference_alert TITLE HEADING STATUS\n");
    return 2;
  }
  GtkWidget* dialog =
      gtk_message_dialog_new(NULL, 0, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s", argv[2]);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", argv[3]);
  gtk_window_set_title(GTK_WINDOW(dialog), argv[1]);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "Close", GTK_RESPONSE_CLOSE);
  GtkWidget* copy = gtk_dialog_add_button(GTK_DIALOG(dialog), "Copy diagnostics", kCopy);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kCopy);
  gtk_widget_grab_focus(copy);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  puts(response == kCopy ? "copy" : "close");
  return 0;
}
