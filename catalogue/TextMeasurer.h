#pragma once
// Text measuring for the layout of primitive symbols. The drawing layer installs the real
// measurer (theme fonts on a small bitmap); without one, symbols are built without layout.
#include "platform/base/Geometry.h"
#include "platform/mfc/CString.h"

namespace Gdiplus {
class Graphics;
}

class ITextMeasurer {
 public:
  virtual ~ITextMeasurer() = default;
  // The graphics that texts are measured on while the symbol table is built; null when none can
  // be made (the table is then built without layout).
  virtual Gdiplus::Graphics* CreateMeasureGraphics() = 0;
  virtual void DeleteMeasureGraphics(Gdiplus::Graphics* g) = 0;
  // Width and height in pixels of one line of text in the theme font of fontRole at fontPixels,
  // at most maxWidth pixels wide.
  virtual Gdiplus::SizeF MeasureText(Gdiplus::Graphics* g, const CString& text, int fontRole, float fontPixels,
                                     float maxWidth) = 0;
};

// The process-wide measurer; null until one is installed. The caller keeps ownership.
ITextMeasurer* GetTextMeasurer();
void SetTextMeasurer(ITextMeasurer* measurer);

// Size in grid units (8 pixels each) of text in the font of fontRole at size grid units, measured
// with the installed measurer; (0, 0) when there is none.
Gdiplus::SizeF MeasureSymbolText(Gdiplus::Graphics* g, const CString& text, int fontRole, float size);
