// The default drawing of a component: symbol parts with their shadows, outlines, connectors and
// the label tag. Colours and sizes come from the schematic theme on every call.
#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/component/Inst.h"
#include "engine/support/OutlinePen.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/themes/Theme.h"
#include "theme/drawing/ThemeLabel.h"

namespace {
constexpr int kOutlineSize = 101;  // ColorPrimitiveOutlineSize
constexpr int kSupersededStripes = 109, kSupersededGround = 110;
}  // namespace

namespace {
Gdiplus::Bitmap* PaintTile(Gdiplus::Bitmap* tile, Gdiplus::ARGB background, Gdiplus::ARGB stripes) {
  Gdiplus::Graphics g(tile);
  g.Clear(Gdiplus::Color(background));
  Gdiplus::Pen stripe(Gdiplus::Color(stripes), 4.0f);
  g.DrawLine(&stripe, -12.0f, -2.0f, 2.0f, 12.0f);
  g.DrawLine(&stripe, -2.0f, -2.0f, 12.0f, 12.0f);
  g.DrawLine(&stripe, 8.0f, -2.0f, 22.0f, 12.0f);
  return tile;
}
}  // namespace

CHatchTile::CHatchTile(Gdiplus::ARGB background, Gdiplus::ARGB stripes, float tileScale)
    : m_tile(10, 10, Gdiplus::PixelFormat32bppARGB), m_brush(PaintTile(&m_tile, background, stripes)) {
  m_brush.ScaleTransform(tileScale, tileScale);
}

CHatchedPen::CHatchedPen(Gdiplus::ARGB background, Gdiplus::ARGB stripes, float tileScale, float width)
    : CHatchTile(background, stripes, tileScale), Gdiplus::Pen(&m_brush, width) {}

std::unique_ptr<CHatchedPen> CreateHatchedOutlinePen(Gdiplus::ARGB background, Gdiplus::ARGB stripes,
                                                      float tileScale, float width) {
  return std::make_unique<CHatchedPen>(background, stripes, tileScale, width);
}

void DrawHatchedOutline(Gdiplus::Graphics* g, const Gdiplus::GraphicsPath* path, int groundId, int stripesId,
                        float scale) {
  // Inset alignment: the stroke lies inside the path. Done here as a stroke of twice the width
  // clipped to the path, because the drawing layer's inset form copies the pen, and a copied
  // pen loses its texture.
  const float width = GetSchematicThemeValue(kOutlineSize).m_float * scale;
  std::unique_ptr<CHatchedPen> pen = CreateHatchedOutlinePen(
      GetSchematicThemeValue(groundId).m_argb, GetSchematicThemeValue(stripesId).m_argb, scale * 0.125f, 2 * width);
  CClipScope inside(g, path, Gdiplus::CombineModeIntersect);
  // Unclipped, the doubled stroke would spill outside the shape: no outline then.
  if (inside.Ok()) g->DrawPath(pen.get(), path);
}

void CInst::GetOutlinePath(Gdiplus::GraphicsPath* path, Gdiplus::PointF origin, float scale) {
  if (!m_pSymbol) return;
  for (CGraphicsObj* part : m_pSymbol->m_parts) {
    auto* element = dynamic_cast<CGOPrimitivePart*>(part);
    if (element && element->IsBackground()) {
      static_cast<CGOPrimitiveBackground*>(element)->AddOutline(path, scale, origin);
      return;
    }
  }
  const Gdiplus::RectF& b = m_pSymbol->m_bounds;
  AddRoundRectPath(path,
                   Gdiplus::RectF((origin.X + b.X) * scale, (origin.Y + b.Y) * scale, b.Width * scale, b.Height * scale),
                   scale, false);
}

void CInst::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF*) {
  if (!m_pSymbol || scale == 0.0f) return;
  if (DrawShadows) {
    m_pSymbol->DrawParts(g, scale, origin, true);
    DrawConnectors(g, origin, scale, true);
  }
  m_pSymbol->DrawParts(g, scale, origin, false);
  DrawBody(g, origin, scale);
  if (IsSuperseded())
    DrawSupersededOutline(g, origin, scale);
  else if (HasError())
    DrawErrorOutline(g, origin, scale);
  DrawConnectors(g, origin, scale, false);
  DrawLabel(g, origin, scale);
}

void CInst::DrawLabel(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  if (m_label.IsEmpty()) return;
  const Gdiplus::RectF r = GetLabelRect(origin);
  DrawThemeLabel(g, m_label, Gdiplus::PointF(r.X, r.Y), r.Width, scale);
}

void CInst::DrawErrorOutline(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  Gdiplus::GraphicsPath path;
  GetOutlinePath(&path, origin, scale);
  DrawHatchedOutline(g, &path, kErrorGround, kErrorStripes, scale);
}

void CInst::DrawSupersededOutline(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  Gdiplus::GraphicsPath path;
  GetOutlinePath(&path, origin, scale);
  DrawHatchedOutline(g, &path, kSupersededGround, kSupersededStripes, scale);
}
