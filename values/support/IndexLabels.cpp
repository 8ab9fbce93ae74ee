/*
 * Draws a numbered pill for each element but the last: the pill is placed in grid units, scaled to
 * pixels, outlined as a path and filled, and its index is then centred on it.
 */
#include "values/support/IndexLabels.h"

#include <memory>

#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/GraphicsPath.h"
#include "platform/mfc/CString.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingText.h"

namespace {

constexpr Gdiplus::ARGB kPillFill = 0xFF808080;
constexpr Gdiplus::ARGB kIndexText = 0xFFFFFFFF;
constexpr float kPillHeight = 1.6f;
constexpr float kFirstPillY = 2.2f;
constexpr float kPillPitch = 2.0f;

// The count starts at 1, so 0 has one digit as well; 10 gives 2 and 123 gives 3.
int DecimalDigits(int i) {
  int digits = 1;
  for (; i >= 10; i /= 10) ++digits;
  return digits;
}

// The pieces follow one another round the outline, because a path joins each piece to the end of
// the one before. On the straight side no edge is added: the closing line or the joining line
// draws it.
void AddPill(Gdiplus::GraphicsPath* path, const Gdiplus::RectF& r, bool roundRight) {
  const float h = r.Height;
  if (roundRight) {
    path->AddLine(r.X, r.Y, r.X + r.Width - h / 2.0f, r.Y);
    path->AddArc(Gdiplus::RectF(r.X + r.Width - h, r.Y, h, h), 270.0f, 180.0f);
    path->AddLine(r.X + r.Width - h / 2.0f, r.Y + h, r.X, r.Y + h);
  } else {
    path->AddArc(Gdiplus::RectF(r.X, r.Y, h, h), 90.0f, 180.0f);
    path->AddLine(r.X + h / 2.0f, r.Y, r.X + r.Width, r.Y);
    path->AddLine(r.X + r.Width, r.Y + h, r.X + h / 2.0f, r.Y + h);
  }
  path->CloseFigure();
}

}  // namespace

Gdiplus::RectF IndexLabelRect(Gdiplus::PointF origin, int i, const IndexLabelSide& side) {
  const float width = 3.0f + 0.4f * static_cast<float>(DecimalDigits(i) - 1);
  // With symbolWidth 20, pill 10 is 3.4 wide and starts at 14.6 from the origin, so it ends at 18
  // whatever its digit count.
  const float x = side.roundRight ? origin.X : origin.X + side.symbolWidth - width - 2.0f;
  return Gdiplus::RectF(x, origin.Y + kFirstPillY + kPillPitch * static_cast<float>(i), width, kPillHeight);
}

void DrawIndexLabels(Gdiplus::Graphics* g, Gdiplus::PointF origin, float zoom, int elementCount,
                     const IndexLabelSide& side) {
  if (!g || zoom <= 0.0f || elementCount <= 1) return;
  Gdiplus::SolidBrush fill{Gdiplus::Color(kPillFill)};
  std::unique_ptr<Gdiplus::Font> font(CreateFontFromName("Arial", 1.1f * zoom, Gdiplus::FontStyleRegular));
  for (int i = 0; i + 1 < elementCount; ++i) {
    const Gdiplus::RectF pill = ScaleRectF(IndexLabelRect(origin, i, side), zoom, true);
    Gdiplus::GraphicsPath path;
    AddPill(&path, pill, side.roundRight);
    g->FillPath(&fill, &path);
    // Without a font the pills are still drawn, just without numbers.
    if (!font) continue;
    const float shift = (side.roundRight ? 1.3f : 0.2f) * zoom;
    const Gdiplus::RectF text(pill.X + shift, pill.Y + 0.1f * zoom, pill.Width - 1.5f * zoom, pill.Height);
    CString index;
    index.Format("%d", i);
    DrawTextInRect(g, text, index, font.get(), kIndexText, Gdiplus::StringAlignmentCenter,
                   Gdiplus::StringAlignmentCenter, false);
  }
}
