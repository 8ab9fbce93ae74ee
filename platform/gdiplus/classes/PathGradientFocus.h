#pragma once
// Path-gradient colours with a focus scaled unequally in x and y. libgdiplus ignores focus scales;
// equal scales are mended with a blend, unequal ones need the colours worked out here: the centre
// colour covers the outline scaled about the centre point, and the colour runs from there to the
// surround colour at the outline, along each ray from the centre.
#include <memory>
#include <vector>

#include "platform/gdiplus/base/Color.h"
#include "platform/gdiplus/base/GdiplusEnums.h"

namespace Gdiplus {

class Bitmap;

struct FocusGradient {
  std::vector<std::vector<PointF>> figures;  // closed, flattened outline figures
  PointF centre;
  ARGB centreColour = 0xFFFFFFFF;
  ARGB surroundColour = 0xFFFFFFFF;
  REAL focusX = 0.0f;
  REAL focusY = 0.0f;
};

// Renders the gradient over the outline's bounds into a bitmap; `bounds` gets the world rectangle
// the bitmap covers. Null when the outline has no area or its bounds are not finite.
std::unique_ptr<Bitmap> RenderFocusGradient(const FocusGradient& gradient, RectF* bounds);

}  // namespace Gdiplus
