/*
 * Thin wrappers that read a schematic theme entry as a colour, a float or a shadow offset, and
 * build GDI+ pens that the caller owns.
 */
#include "catalogue/PartDrawing.h"

#include "theme/themes/Theme.h"

namespace partdraw {

namespace {
constexpr int kShadowX = 133;  // ColorPrimitiveShadowX
constexpr int kShadowY = 134;  // ColorPrimitiveShadowY
}  // namespace

Gdiplus::ARGB Colour(int themeId) { return GetSchematicThemeValue(themeId).m_argb; }

float Float(int themeId) { return GetSchematicThemeValue(themeId).m_float; }

std::unique_ptr<Gdiplus::Pen> CreateRoundPen(Gdiplus::ARGB colour, float width) {
  auto pen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(colour), width);
  pen->SetStartCap(Gdiplus::LineCapRound);
  pen->SetEndCap(Gdiplus::LineCapRound);
  pen->SetLineJoin(Gdiplus::LineJoinRound);
  return pen;
}

bool ShadowOffset(float& dx, float& dy) {
  // Both outputs are written even when the result is false; one non-zero axis is enough for true.
  dx = Float(kShadowX);
  dy = Float(kShadowY);
  return dx != 0.0f || dy != 0.0f;
}

}  // namespace partdraw
