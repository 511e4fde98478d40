#include "platform/desktop/gtk/clipboard.h"

#include <adwaita.h>

#include <string>

namespace {

constexpr guint kCompositorCopyWaitMs = 3000;

// Plain text whose provider notes when a reader has had all of it.
struct WatchedText {
  GdkContentProvider parent;
  GBytes* text;
  bool delivered;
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

void watchedTextWrite(GdkContentProvider* provider, const char*, GOutputStream* stream, int,
                      GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
  auto* self = reinterpret_cast<WatchedText*>(provider);
  GTask* task = g_task_new(provider, cancellable, callback, data);
  gsize size = 0;
  const void* bytes = g_bytes_get_data(self->text, &size);
  g_output_stream_write_all_async(
      stream, bytes, size, G_PRIORITY_DEFAULT, cancellable,
      +[](GObject* out, GAsyncResult* result, gpointer taskData) {
        GTask* written = G_TASK(taskData);
        GError* error = nullptr;
        if (g_output_stream_write_all_finish(G_OUTPUT_STREAM(out), result, nullptr, &error)) {
          reinterpret_cast<WatchedText*>(g_task_get_source_object(written))->delivered = true;
          g_task_return_boolean(written, TRUE);
        } else {
          g_task_return_error(written, error);
        }
        g_object_unref(written);
      },
      task);
}

gboolean watchedTextWriteFinish(GdkContentProvider*, GAsyncResult* result, GError** error) {
  return g_task_propagate_boolean(G_TASK(result), error);
}

void watchedTextFinalize(GObject* object) {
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
  self->delivered = false;
}

}  // namespace

bool keepOnGtkClipboard(std::string_view text) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  auto* provider = static_cast<WatchedText*>(g_object_new(watched_text_get_type(), nullptr));
  provider->text = g_bytes_new(text.data(), text.size());
  GdkClipboard* clipboard = gdk_display_get_clipboard(display);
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
  while (!provider->delivered && gdk_clipboard_is_local(clipboard) && !late) {
    g_main_context_iteration(nullptr, TRUE);
  }
  if (!late) g_source_remove(timer);
  const bool kept = provider->delivered;
  // The last bytes reach the compositor before we go.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  gdk_display_flush(display);
  g_object_unref(provider);
  return kept;
}
