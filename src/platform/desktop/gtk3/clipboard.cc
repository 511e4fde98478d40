#include "platform/desktop/gtk3/clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <poll.h>

#include <chrono>
#include <optional>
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

// What a client that is not the program reads as CLIPBOARD's text within
// the wait, in whole pieces or incrementally, or nothing. Its own
// connection and window: a manager may serve the window that handed it the
// text, yet never finish an incremental transfer to any other (MATE's does
// so for any text over one request), so only a stranger's read says what
// the clipboard holds once the program has gone.
// The program's toolkit goes on answering meanwhile: a manager that takes
// the selection only once its owner has gone (as xfce4-clipman does) leaves
// it with the program until the exit.
std::optional<std::string> readAsAnotherClient(GdkDisplay* display,
                                               std::chrono::milliseconds wait) {
  Display* x = XOpenDisplay(gdk_display_get_name(display));
  if (!x) return std::nullopt;
  const int toolkit = ConnectionNumber(GDK_DISPLAY_XDISPLAY(display));
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // The next event on the window, or none once the wait is over.
  const auto next = [&](XEvent& event) {
    for (;;) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      if (XPending(x)) break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fds[] = {{ConnectionNumber(x), POLLIN, 0}, {toolkit, POLLIN, 0}};
      if (::poll(fds, 2, static_cast<int>(left.count())) < 0) return false;
    }
    XNextEvent(x, &event);
    return true;
  };
  const Atom into = XInternAtom(x, "STATUS_CHECK_READ_BACK", False);
  const Atom incremental = XInternAtom(x, "INCR", False);
  const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(x, window, PropertyChangeMask);
  XConvertSelection(x, XInternAtom(x, "CLIPBOARD", False), XInternAtom(x, "UTF8_STRING", False),
                    into, window, CurrentTime);
  XFlush(x);
  // One piece of the property, deleted as read, which asks for the next.
  const auto take = [&](Atom& type) {
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string piece;
    if (XGetWindowProperty(x, window, into, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format,
                           &items, &after, &data) == Success &&
        data) {
      piece.assign(reinterpret_cast<const char*>(data), items * static_cast<unsigned>(format) / 8);
    }
    if (data) XFree(data);
    return piece;
  };
  std::optional<std::string> text;
  XEvent event;
  while (next(event)) {
    if (event.type != SelectionNotify) continue;
    if (event.xselection.property == None) break;
    Atom type = None;
    std::string piece = take(type);
    if (type != incremental) {
      text = std::move(piece);
      break;
    }
    std::string whole;
    while (next(event)) {
      if (event.type != PropertyNotify || event.xproperty.atom != into ||
          event.xproperty.state != PropertyNewValue) {
        continue;
      }
      piece = take(type);
      if (piece.empty()) {
        text = std::move(whole);
        break;
      }
      whole += piece;
    }
    break;
  }
  XDestroyWindow(x, window);
  XCloseDisplay(x);
  return text;
}

// A manager that has the text hands it out at once; one that cannot would
// keep a reader waiting for good.
constexpr std::chrono::milliseconds kReadBackWait{1500};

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
  if (!watched.read) return false;
  // The manager says it has it; what counts is what a reader gets from it.
  return readAsAnotherClient(display, kReadBackWait) == text;
}
