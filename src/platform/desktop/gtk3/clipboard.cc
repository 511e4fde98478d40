#include "platform/desktop/gtk3/clipboard.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>

namespace {

// The clipboard's text, noting when another client (a manager above all)
// has read it. Outlives the call, as the clipboard's data does.
struct WatchedText {
  std::string text;
  bool read = false;
};

void giveText(GtkClipboard*, GtkSelectionData* selection, guint, gpointer data) {
  auto* watched = static_cast<WatchedText*>(data);
  gtk_selection_data_set_text(selection, watched->text.data(),
                              static_cast<gint>(watched->text.size()));
  watched->read = true;
}

}  // namespace

bool keepOnGtk3Clipboard(std::string_view text) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  static WatchedText watched;
  watched.text = text;
  watched.read = false;
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, 0);
  int count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);
  const bool taken = gtk_clipboard_set_with_data(
      clipboard, targets, static_cast<guint>(count), giveText, [](GtkClipboard*, gpointer) {},
      &watched);
  gtk_target_table_free(targets, count);
  if (!taken || !GDK_IS_X11_DISPLAY(display)) return false;
  // No manager, no one to keep it.
  if (!gdk_display_supports_clipboard_persistence(display)) return false;
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  // Serves the manager's reads until it has all it wants.
  gtk_clipboard_store(clipboard);
  gdk_display_flush(display);
  return watched.read;
}
