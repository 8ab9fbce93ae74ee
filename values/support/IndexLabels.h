#pragma once
// The index pills the array builder and splitter draw beside their element connectors: a grey
// pill per element connector (the free last one excepted) with its index in white.
#include "platform/gdiplus/classes/Graphics.h"

// Pill i (grid units, before scaling): height 1.6 at y = origin y + 2.2 + 2i, width 3 plus 0.4 per
// decimal digit beyond the first. roundRight: straight left edge and a half circle on the right
// (builder), else the mirror (splitter). left: the pill's left edge for pill width w, in grid units.
struct IndexLabelSide {
  bool roundRight;
  float symbolWidth;  // the splitter's pills end 2 units inside the symbol's right edge
};
void DrawIndexLabels(Gdiplus::Graphics* g, Gdiplus::PointF origin, float zoom, int elementCount,
                     const IndexLabelSide& side);
// The pill rectangle of element i in grid units.
Gdiplus::RectF IndexLabelRect(Gdiplus::PointF origin, int i, const IndexLabelSide& side);
