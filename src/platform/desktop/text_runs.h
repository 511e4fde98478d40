#pragma once

typedef struct _PangoLayout PangoLayout;

// Whether a run of the layout's text that may not be broken (from one
// line-break opportunity to the next) may be wider than width, in pixels:
// only then must lines break inside words too, which on a long text costs
// Pango several times the plain word wrap. Told from the text set on one
// line, cluster by cluster; where right-to-left text turns the visual order
// against the text's, the answer is yes. For either GTK, whose labels both
// lay out through Pango.
bool hasRunWiderThan(PangoLayout* layout, int width);
