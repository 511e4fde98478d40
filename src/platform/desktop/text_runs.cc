/*
 * Adds up cluster widths in visual order, starting again at each line-break opportunity, and stops
 * at the first run over the limit.
 */
#include "platform/desktop/text_runs.h"

#include <pango/pango.h>

bool hasRunWiderThan(PangoLayout* layout, int width) {
  const char* text = pango_layout_get_text(layout);
  int count = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
  PangoLayoutIter* cluster = pango_layout_get_iter(layout);
  bool wider = false;
  int run = 0;  // Pango units since the last break opportunity
  int character = 0;
  int byte = 0;
  do {
    const int index = pango_layout_iter_get_index(cluster);
    if (index < byte) {
      wider = true;
      break;
    }
    // Break attributes are indexed by character but clusters by byte, so both advance together:
    // passing a two-byte é adds 2 to byte and 1 to character.
    while (byte < index && character < count) {
      byte = static_cast<int>(g_utf8_next_char(text + byte) - text);
      ++character;
    }
    if (character < count && attrs[character].is_line_break) run = 0;
    PangoRectangle logical{};
    pango_layout_iter_get_cluster_extents(cluster, nullptr, &logical);
    run += logical.width;
    // PANGO_SCALE is 1024, so at width 100 a run of exactly 102400 units still fits.
    wider = run > width * PANGO_SCALE;
  } while (!wider && pango_layout_iter_next_cluster(cluster));
  pango_layout_iter_free(cluster);
  return wider;
}
