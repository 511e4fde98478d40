#include "platform/desktop/gtk/clipboard.h"

#include <adwaita.h>
#include <gdk/x11/gdkx.h>

#include <string>

namespace {

constexpr guint kCompositorCopyWaitMs = 3000;

// Plain text whose provider notes when a reader has had all of it.
struct WatchedText {
  GdkContentProvider parent;
  GBytes* text;
  // On X11 large text goes in parts (INCR), the last, empty one after the
  // stream has closed; GDK lets the stream go once the reader has taken it.
  bool inParts;
  GObject* xStream;  // the last write's, while it lives
  bool streamGone;
  bool closed;
};
struct WatchedTextClass {
  GdkContentProviderClass parent;
};

G_DEFINE_TYPE(WatchedText, watched_text, GDK_TYPE_CONTENT_PROVIDER)

// MIME types, which GDK names by X11's targets on an X display.
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "text/plain"};

GdkContentFormats* watchedTextFormats(GdkContentProvider*) {
  GdkContentFormatsBuilder* builder = gdk_content_formats_builder_new();
  for (const char* type : kTextTypes) gdk_content_formats_builder_add_mime_type(builder, type);
  return gdk_content_formats_builder_free_to_formats(builder);
}

// The text's own X stream under any converter GDK puts before it.
GOutputStream* xStreamOf(GOutputStream* stream) {
  while (G_IS_FILTER_OUTPUT_STREAM(stream)) {
    stream = g_filter_output_stream_get_base_stream(G_FILTER_OUTPUT_STREAM(stream));
  }
  return stream;
}

void streamFinalized(gpointer watched, GObject*) {
  auto* self = static_cast<WatchedText*>(watched);
  self->xStream = nullptr;
  self->streamGone = true;
}

void forgetStream(WatchedText* self) {
  if (self->xStream) g_object_weak_unref(self->xStream, streamFinalized, self);
  self->xStream = nullptr;
  self->streamGone = false;
}

void watchedTextWrite(GdkContentProvider* provider, const char*, GOutputStream* stream, int,
                      GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
  auto* self = reinterpret_cast<WatchedText*>(provider);
  GTask* task = g_task_new(provider, cancellable, callback, data);
  gsize size = 0;
  const void* bytes = g_bytes_get_data(self->text, &size);
  forgetStream(self);
  self->closed = false;
  self->xStream = G_OBJECT(xStreamOf(stream));
  g_object_weak_ref(self->xStream, streamFinalized, self);
  g_output_stream_write_all_async(
      stream, bytes, size, G_PRIORITY_DEFAULT, cancellable,
      +[](GObject* out, GAsyncResult* result, gpointer taskData) {
        GTask* written = G_TASK(taskData);
        GError* error = nullptr;
        if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(out), result, nullptr, &error)) {
          g_task_return_error(written, error);
          g_object_unref(written);
          return;
        }
        // Closing sends what is left; GDK's own close after ours is a no-op.
        g_output_stream_close_async(
            G_OUTPUT_STREAM(out), G_PRIORITY_DEFAULT, g_task_get_cancellable(written),
            +[](GObject* closing, GAsyncResult* closeResult, gpointer closeTask) {
              GTask* closed = G_TASK(closeTask);
              GError* closeError = nullptr;
              if (g_output_stream_close_finish(G_OUTPUT_STREAM(closing), closeResult,
                                               &closeError)) {
                reinterpret_cast<WatchedText*>(g_task_get_source_object(closed))->closed = true;
                g_task_return_boolean(closed, TRUE);
              } else {
                g_task_return_error(closed, closeError);
              }
              g_object_unref(closed);
            },
            written);
      },
      task);
}

gboolean watchedTextWriteFinish(GdkContentProvider*, GAsyncResult* result, GError** error) {
  return g_task_propagate_boolean(G_TASK(result), error);
}

void watchedTextFinalize(GObject* object) {
  forgetStream(reinterpret_cast<WatchedText*>(object));
  g_bytes_unref(reinterpret_cast<WatchedText*>(object)->text);
  G_OBJECT_CLASS(watched_text_parent_class)->finalize(object);
}

void watched_text_class_init(WatchedTextClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = watchedTextFinalize;
  GdkContentProviderClass* provider = GDK_CONTENT_PROVIDER_CLASS(klass);
  provider->ref_formats = watchedTextFormats;
  provider->write_mime_type_async = watchedTextWrite;
  provider->write_mime_type_finish = watchedTextWriteFinish;
}

void watched_text_init(WatchedText* self) {
  self->text = nullptr;
  self->inParts = false;
  self->xStream = nullptr;
  self->streamGone = false;
  self->closed = false;
}

// GDK watches a reader's window only to send it text in parts: a part taken
// there is the sign. GDK's clipboard keeps the request events to itself.
gboolean watchXEvent(GdkX11Display* display, const XEvent* event, gpointer watched) {
  if (event->type == PropertyNotify && event->xproperty.state == PropertyDelete &&
      event->xproperty.window != gdk_x11_display_get_xrootwindow(GDK_DISPLAY(display)) &&
      !gdk_x11_surface_lookup_for_display(GDK_DISPLAY(display), event->xproperty.window)) {
    static_cast<WatchedText*>(watched)->inParts = true;
  }
  return FALSE;
}

// Whether a reader has had all the text: the stream closed and, sent in
// parts, let go after its last.
bool readerHasAll(const WatchedText& self) {
  return self.closed && (!self.inParts || self.streamGone);
}

}  // namespace

bool keepOnGtkClipboard(std::string_view text) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  auto* provider = static_cast<WatchedText*>(g_object_new(watched_text_get_type(), nullptr));
  provider->text = g_bytes_new(text.data(), text.size());
  GdkClipboard* clipboard = gdk_display_get_clipboard(display);
  const gulong xEvents =
      GDK_IS_X11_DISPLAY(display)
          ? g_signal_connect(display, "xevent", G_CALLBACK(watchXEvent), provider)
          : 0;
  gdk_clipboard_set_content(clipboard, GDK_CONTENT_PROVIDER(provider));
  // The compositor copies text from a new clipboard owner at once and keeps
  // it once the owner has gone.
  // Each of the three ends is an event that wakes the loop: the last byte
  // written, the compositor's answer that another owner has the clipboard,
  // the deadline's timer.
  bool late = false;
  const guint timer = g_timeout_add(
      kCompositorCopyWaitMs,
      +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &late);
  while (!readerHasAll(*provider) && gdk_clipboard_is_local(clipboard) && !late) {
    g_main_context_iteration(nullptr, TRUE);
  }
  if (!late) g_source_remove(timer);
  const bool kept = readerHasAll(*provider);
  // The last bytes reach the compositor before we go.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  gdk_display_flush(display);
  if (xEvents) g_signal_handler_disconnect(display, xEvents);
  g_object_unref(provider);
  return kept;
}
