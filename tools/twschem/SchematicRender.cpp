#include "tools/twschem/SchematicRender.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/EngineSettings.h"
#include "engine/component/Inst.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/component/LinkPoints.h"
#include "engine/modules/InstCustom.h"
#include "platform/gdiplus/Gdiplus.h"
#include "theme/DrawingScopes.h"
#include "theme/Theme.h"
#include "tools/twschem/SchematicFile.h"

namespace {

constexpr int kBackground = 1;           // ColorBackground
constexpr float kMargin = 2.0f;          // grid units around the drawn bounds
constexpr double kMaxPixels = 64.0e6;    // a larger picture is refused rather than allocated

// Grid-unit bounds, grown point by point.
struct Bounds {
  bool empty = true;
  float left = 0, top = 0, right = 0, bottom = 0;
  void Add(float x, float y) {
    if (empty) {
      left = right = x;
      top = bottom = y;
      empty = false;
      return;
    }
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  void Add(const Gdiplus::RectF& r) {
    Add(r.X, r.Y);
    Add(r.X + r.Width, r.Y + r.Height);
  }
};

bool Drawable(const Gdiplus::RectF& r) {
  // A component without a symbol answers (-999, -999, -999, -999) and draws nothing.
  return r.Width > 0 && r.Height > 0 && std::isfinite(r.X) && std::isfinite(r.Y);
}

Bounds ContentBounds(CInst* top) {
  Bounds b;
  if (!top->IsModule()) {
    const Gdiplus::RectF r = top->GetRect(1.0f);
    if (Drawable(r)) b.Add(r);
    return b;
  }
  CSchematicContents* contents = static_cast<CInstCustom*>(top)->GetContents();
  for (CInst* child : contents->GetChildren()) {
    if (!child) continue;
    const Gdiplus::RectF r = child->GetRect(1.0f);
    if (Drawable(r)) b.Add(r);
  }
  for (CLink* link : contents->GetLinks()) {
    if (!link->GetSource() || !link->GetTarget()) continue;
    const Gdiplus::Point s = link->GetSource()->GetPinPos(), t = link->GetTarget()->GetPinPos();
    b.Add(static_cast<float>(s.X), static_cast<float>(s.Y));
    b.Add(static_cast<float>(t.X), static_cast<float>(t.Y));
    if (CLinkPoints* points = link->GetPoints())
      for (int i = 0; i < points->GetCount(); ++i) b.Add(points->GetX(i), points->GetY(i));
  }
  return b;
}

}  // namespace

void RenderSchematic(CInst* top, float scale, const std::string& path) {
  if (!top) throw CSchematicFileError("nothing to draw");
  if (!(scale > 0) || !std::isfinite(scale)) throw CSchematicFileError("the scale must be a positive number");
  Bounds b = ContentBounds(top);
  if (b.empty) b.Add(0, 0);
  const float left = b.left - kMargin, top_ = b.top - kMargin;
  const double width = std::ceil((static_cast<double>(b.right) - b.left + 2 * kMargin) * scale);
  const double height = std::ceil((static_cast<double>(b.bottom) - b.top + 2 * kMargin) * scale);
  if (width * height > kMaxPixels) throw CSchematicFileError("the picture would be too large");

  Gdiplus::Bitmap bitmap(static_cast<int>(width), static_cast<int>(height), Gdiplus::PixelFormat32bppARGB);
  if (!bitmap.Native()) throw CSchematicFileError("cannot make the picture");
  {
    Gdiplus::Graphics g(&bitmap);
    g.Clear(Gdiplus::Color(GetSchematicThemeValue(kBackground).m_argb));
    CGraphicsQualityScope quality(&g, false);
    g.TranslateTransform(-left * scale, -top_ * scale);
    if (top->IsModule()) {
      // Links below or above the children as the editor's "Links on top" setting says.
      static_cast<CInstCustom*>(top)->GetContents()->Draw(&g, scale, {}, {}, false, nullptr, false,
                                                          EngineSettings().GetLinksOnTop(), false);
    } else {
      top->PaintBody(&g, scale, nullptr);
    }
  }
  if (bitmap.SavePng(path) != Gdiplus::Ok) throw CSchematicFileError("cannot write " + path);
}
