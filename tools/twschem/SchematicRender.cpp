/*
 * Draws a schematic into a PNG in one of two ways. RenderSchematic measures the content in grid
 * units and sizes the bitmap to fit it at the given scale. RenderSchematicView takes a fixed pixel
 * size and lets an editor view draw one module with its selection, zoom and scroll, which means
 * setting state on the engine and the module first. Both check the pixel count before creating the
 * bitmap and report refusals as CSchematicFileError.
 */
#include "tools/twschem/SchematicRender.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/handle/InstHandle.h"
#include "engine/core/EngineSettings.h"
#include "engine/component/Inst.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/component/LinkPoints.h"
#include "editor/view/SchematicView.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/themes/Theme.h"
#include "tools/schemfile/SchematicFile.h"

namespace {

constexpr int kBackground = 1;           // ColorBackground
constexpr float kMargin = 2.0f;          // grid units around the drawn bounds
// The limit itself is still accepted: 8000 by 8000 pixels is exactly 64 million.
constexpr double kMaxPixels = 64.0e6;    // a larger picture is refused rather than allocated

// Grid-unit bounds, grown point by point.
struct Bounds {
  // While this is true the four edges mean nothing. The first point sets them all; otherwise the
  // origin would be part of every picture's bounds.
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
    // Two opposite corners are enough to cover the whole rectangle.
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
    // Asking at scale 1 keeps the rectangle in grid units, the unit of the pin positions and link
    // points.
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
    // A link lacking either end has no pin position to measure there.
    if (!link->GetSource() || !link->GetTarget()) continue;
    const Gdiplus::Point s = link->GetSource()->GetPinPos(), t = link->GetTarget()->GetPinPos();
    b.Add(static_cast<float>(s.X), static_cast<float>(s.Y));
    b.Add(static_cast<float>(t.X), static_cast<float>(t.Y));
    // Bend points can lie outside every component, and the line would be cut off if they were not
    // counted.
    if (CLinkPoints* points = link->GetPoints())
      for (int i = 0; i < points->GetCount(); ++i) b.Add(points->GetX(i), points->GetY(i));
  }
  return b;
}

}  // namespace

void RenderSchematic(CInst* top, float scale, const std::string& path) {
  if (!top) throw CSchematicFileError("nothing to draw");
  // Written as a negated comparison so that NaN is refused too; isfinite then stops infinity.
  if (!(scale > 0) || !std::isfinite(scale)) throw CSchematicFileError("the scale must be a positive number");
  Bounds b = ContentBounds(top);
  // An empty module still gets a picture: one point plus margins is 4 by 4 grid units, or 80 by 80
  // pixels at scale 20.
  if (b.empty) b.Add(0, 0);
  const float left = b.left - kMargin, top_ = b.top - kMargin;
  // Content from 3 to 13 at scale 10 gives (10 + 4) * 10 = 140 pixels. Working in double lets the
  // size check run before the values are narrowed to int.
  const double width = std::ceil((static_cast<double>(b.right) - b.left + 2 * kMargin) * scale);
  const double height = std::ceil((static_cast<double>(b.bottom) - b.top + 2 * kMargin) * scale);
  if (width * height > kMaxPixels) throw CSchematicFileError("the picture would be too large");

  Gdiplus::Bitmap bitmap(static_cast<int>(width), static_cast<int>(height), Gdiplus::PixelFormat32bppARGB);
  if (!bitmap.Native()) throw CSchematicFileError("cannot make the picture");
  {
    // The inner block ends the Graphics before the bitmap is saved.
    Gdiplus::Graphics g(&bitmap);
    g.Clear(Gdiplus::Color(GetSchematicThemeValue(kBackground).m_argb));
    CGraphicsQualityScope quality(&g, false);
    // Moves the margin's corner to pixel 0. With content starting at 3 and scale 10, left is 1 and
    // the shift is -10, so the content begins at pixel 20, two grid units in.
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

namespace {

// The child at each position in turn from the root; null when a position names nothing.
CInst* FollowPath(CInstCustom* root, const std::vector<int>& positions) {
  // An empty list of positions yields the root itself.
  CInst* at = root;
  for (int position : positions) {
    // The null test matters because a child slot may hold null, and the path could go on past it.
    CInstCustom* module = at && at->IsModule() ? static_cast<CInstCustom*>(at) : nullptr;
    if (!module) return nullptr;
    const auto& children = module->GetContents()->GetChildren();
    if (position < 0 || position >= static_cast<int>(children.size())) return nullptr;
    at = children[position];
  }
  return at;
}

std::string PathText(const std::vector<int>& positions) {
  std::string text;
  // Positions 2, 0 and 5 read "2/0/5", the form used in error messages.
  for (int p : positions) text += (text.empty() ? "" : "/") + std::to_string(p);
  return text.empty() ? "(root)" : text;
}

}  // namespace

void RenderSchematicView(CInst* top, const SViewRenderOptions& options, const std::string& path) {
  // The view draws through an engine, so a top that is no module, or has no engine, is refused.
  CSynth* engine = top && top->IsModule() ? top->GetSynth() : nullptr;
  if (!engine) throw CSchematicFileError("the view needs a plug-in schematic");
  CInstCustom* root = static_cast<CInstCustom*>(top);
  CInst* shown = FollowPath(root, options.module);
  if (!shown || !shown->IsModule()) throw CSchematicFileError("no module at " + PathText(options.module));
  HandleList selection;
  for (const std::vector<int>& p : options.selection) {
    CInst* inst = FollowPath(root, p);
    // Only direct children of the shown module can be selected; a component nested deeper is
    // refused.
    if (!inst || inst->GetParent() != shown)
      throw CSchematicFileError("no component of the shown module at " + PathText(p));
    selection.emplace_back(inst);
  }
  // Converting first keeps the product from overflowing an integer type.
  if (static_cast<double>(options.width) * options.height > kMaxPixels)
    throw CSchematicFileError("the picture would be too large");

  // The view is handed only the engine, so the module to show is set there first. All paths and
  // the size have been checked by now, so a bad request leaves the engine untouched.
  engine->SetCurrentModule(static_cast<CInstCustom*>(shown));
  CSchematicView view(nullptr);
  view.SetEngine(engine);
  // Zoom and scroll are stored on the module through its handle and are not put back afterwards;
  // without the options the module's present values stay in force.
  if (options.hasZoom) CInstHandle(shown).SetGridSize(options.zoom);
  if (options.hasScroll) CInstHandle(shown).SetViewOffset(Gdiplus::PointF(options.scrollX, options.scrollY));
  view.SelectHandles(selection);

  Gdiplus::Bitmap bitmap(options.width, options.height, Gdiplus::PixelFormat32bppARGB);
  if (!bitmap.Native()) throw CSchematicFileError("cannot make the picture");
  {
    Gdiplus::Graphics g(&bitmap);
    view.DrawSchematicRegion(&g, Gdiplus::RectF(0, 0, static_cast<float>(options.width),
                                                static_cast<float>(options.height)),
                             true);
  }
  if (bitmap.SavePng(path) != Gdiplus::Ok) throw CSchematicFileError("cannot write " + path);
}
