/*
 * Fits a shared symbol's background and title parts to one component's size and works out that
 * component's rectangle in pixels.
 */
#include "values/support/GrowingBody.h"

#include "catalogue/GraphicsObj.h"
#include "catalogue/PrimitiveSymbol.h"

void SetGrowingBody(CPrimitiveSymbol* symbol, float width, float height) {
  if (!symbol) return;
  for (CGraphicsObj* part : symbol->m_parts) {
    if (!part) continue;
    if (part->GetId() == GOID_StdPrimitiveBackground) part->SetRect(Gdiplus::RectF(0.0f, 0.0f, width, height));
    if (part->GetId() == GOID_StdPrimitiveTitle) part->SetRect(Gdiplus::RectF(0.0f, 0.0f, width, 0.0f));
  }
}

// For example x 5, y 3, 2 rows and scale 10 give (40, 30, 80, 50).
Gdiplus::RectF GrowingRect(uint16_t x, uint16_t y, int rows, float scale) {
  return Gdiplus::RectF((static_cast<float>(x) - 1.0f) * scale, static_cast<float>(y) * scale, 8.0f * scale,
                        (2.0f * static_cast<float>(rows) + 1.0f) * scale);
}
