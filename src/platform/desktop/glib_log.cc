#include "platform/desktop/glib_log.h"

#include <glib.h>

#include "platform/desktop/display_loss.h"

namespace {

GLogWriterOutput dropLog(GLogLevelFlags, const GLogField*, gsize, gpointer) {
  endRunIfDisplayClosed();
  return G_LOG_WRITER_HANDLED;
}

void dropText(const gchar*) {}

}  // namespace

void silenceGLib() {
  // GLib takes a writer once per process.
  static bool silenced = false;
  if (silenced) return;
  silenced = true;
  g_log_set_writer_func(dropLog, nullptr, nullptr);
  g_set_printerr_handler(dropText);
}
