/* The GNOME toolkit's floor: the fastest bare program that shows the same
 * AdwMessageDialog with the same texts: adw_init rather than an application
 * (no bus name to claim), the cairo renderer, no settings portal, no probe,
 * no bundle, no module loading. Exits on the first response. */
#include <adwaita.h>
#include <stdlib.h>

static void on_response(AdwMessageDialog* dialog, const char* response, gpointer loop) {
  (void)dialog;
  (void)response;
  g_main_loop_quit(loop);
}

int main(void) {
  setenv("GSK_RENDERER", "cairo", 0);
  setenv("ADW_DISABLE_PORTAL", "1", 1);
  gtk_init();
  adw_init();
  GtkWidget* dialog = adw_message_dialog_new(NULL, "Velmarine Local", NULL);
  AdwMessageDialog* message = ADW_MESSAGE_DIALOG(dialog);
  adw_message_dialog_set_body(message,
                              "Version 1.0.0 is ready. Formats: pdf, docx, odt, rtf. Sessions in "
                              "use: 1 of 4. Documents stay on this computer.");
  adw_message_dialog_add_responses(message, "close", "Close", "copy", "Copy diagnostics", NULL);
  adw_message_dialog_set_response_appearance(message, "copy", ADW_RESPONSE_SUGGESTED);
  adw_message_dialog_set_default_response(message, "copy");
  adw_message_dialog_set_close_response(message, "close");
  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), loop);
  gtk_window_present(GTK_WINDOW(dialog));
  g_main_loop_run(loop);
  return 0;
}
