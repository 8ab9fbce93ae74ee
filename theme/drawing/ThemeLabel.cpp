/*
 * Measures the text in a shared font, derives the box from the measured size, and paints fill,
 * border and text in that order, each over the one before. Colours, corner size and border width
 * are read from the schematic theme on each call.
 */
#include "theme/drawing/ThemeLabel.h"

#include <cmath>
#include <memory>

#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFontCache.h"

using namespace Gdiplus;

namespace {
enum : int {
  kCaptionCorner = 85,
  kCaptionBackground1 = 86,
  kCaptionBackground2 = 87,
  kCaptionBorderWidth = 88,
  kCaptionBorder = 89,
  kCaptionText = 90,
};
}  // namespace

void DrawThemeLabel(Graphics* g, const CString& text, const PointF& position, float width, float scale) {
  if (text.IsEmpty()) return;
  CGraphicsQualityScope quality(g, true);
  // Labels are drawn for every component of every paint: the font is the theme's shared one.
  const std::shared_ptr<Font> shared = GetCachedFont(u"Arial", u"Arial", scale * 1.1f, FontStyleRegular);
  if (!shared) return;
  const Font& font = *shared;
  PointF at = ScalePointF(position, scale);
  const RectF measured = MeasureText(g, text, &font, 1000.0f);
  const float w = measured.Width, h = measured.Height;
  // With scale 10 and width 4 the place is 40 wide; a text of 60 moves 10 to the left and so
  // overhangs by 10 on both sides.
  if (w > width * scale) at.X -= (w - width * scale) * 0.5f;

  // Padding follows the text height: a text of 50 by 10 gets a box of 56 by 14. The box starts 3
  // above the text, while its left edge stays at the text position and the text is moved in by 3
  // instead.
  const RectF box(at.X + measured.X, at.Y + measured.Y - 0.3f * h, w + 0.6f * h, 1.4f * h);
  const float corner = GetSchematicThemeValue(kCaptionCorner).m_float * scale;
  LinearGradientBrush fill(box, Color(GetSchematicThemeValue(kCaptionBackground1).m_argb),
                           Color(GetSchematicThemeValue(kCaptionBackground2).m_argb), 90.0f, false);
  fill.SetWrapMode(WrapModeTile);
  FillRoundRect(g, &fill, box, corner);
  Pen border(Color(GetSchematicThemeValue(kCaptionBorder).m_argb),  // world units
             GetSchematicThemeValue(kCaptionBorderWidth).m_float * scale);
  DrawRoundRect(g, &border, box, corner);
  // Rounding puts the start of the text on whole coordinates; the box keeps its fractions.
  DrawTextAt(g, PointF(std::round(box.X + 0.3f * h), std::round(box.Y + 0.3f * h)), text, &font,
             GetSchematicThemeValue(kCaptionText).m_argb, 0, 0);
}
