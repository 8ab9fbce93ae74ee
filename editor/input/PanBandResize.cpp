// The schematic window's view gestures: panning with left Alt held (at small zoom from a picture of
// the whole module area made once at the start), the selection band (rightwards it takes what
// lies wholly inside, leftwards what it touches; Shift toggles against the selection before) and
// the resize grip of the single selected component, which records one undoable resize.
#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/undo/ComponentActions.h"
#include "editor/window/EngineLock.h"
#include "editor/window/SchematicWnd.h"
#include "engine/core/RunMode.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Pen.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/themes/Theme.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

constexpr float kPanSnapshotMaxGrid = 4.0f;  // pixels per grid unit; larger zooms pan live
constexpr float kPanExtentUnits = 1024.0f;
constexpr int kPbrColorBackground = 1, kPbrColorBandSharp = 6, kPbrColorBandUnsharp = 7;

// The union of rectangles, empty ones left out.
void PbrGrow(RectF& into, bool& any, const RectF& r) {
  if (!(r.Width > 0) && !(r.Height > 0)) return;
  if (!any) {
    into = r;
    any = true;
    return;
  }
  RectF::Union(into, into, r);
}

// The normalised rectangle between two client points grown by two pixels on every side.
RectF PbrBandArea(CPoint a, CPoint b) {
  const float left = static_cast<float>(std::min(a.x, b.x)), top = static_cast<float>(std::min(a.y, b.y));
  return RectF(left - 2.0f, top - 2.0f, static_cast<float>(std::abs(b.x - a.x)) + 4.0f,
               static_cast<float>(std::abs(b.y - a.y)) + 4.0f);
}

// The selection before the band, then by the band's direction what lies inside it or touches it:
// those replace the selection, or with Shift each of them is toggled in it.
void PbrSelectByBand(CSchematicView& view, const RectF& band, const HandleList& before, bool shift) {
  view.ClearSelection(true);
  for (const CInstHandle& h : before) {
    view.SetSelected(h, true);
    h.ClearDragMark();
  }
  view.SelectHandles(view.FindComponentsInRect(NormalizeRectF(band), band.Width >= 0), shift);
}

}  // namespace

// --- Pan --------------------------------------------------------------------------------------------

void CSchematicWnd::BeginPan() {
  if (!IsEditorRunMode()) return;
  m_view.GetScroll(m_panStartScroll);
  // A second press while panning (a double-click's) keeps the mode to return to.
  if (m_dragMode != DragPan) m_savedDragMode = m_dragMode;
  m_dragMode = DragPan;
  if (!m_pPanSnapshot && m_view.GetGridSize() <= kPanSnapshotMaxGrid) BuildPanSnapshot();
}

// The whole module area and its margin, drawn unscrolled without overlays.
void CSchematicWnd::BuildPanSnapshot() {
  const float g = m_view.GetGridSize();
  const int side = static_cast<int>(g * kPanExtentUnits + 2.0f * g + 4.0f);
  if (side <= 0) return;
  auto* picture = new Gdiplus::Bitmap(side, side, Gdiplus::PixelFormat32bppPARGB);
  if (picture->GetLastStatus() != Gdiplus::Ok) {
    delete picture;
    return;
  }
  {
    Gdiplus::Graphics graphics(picture);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighSpeed);
    PointF scroll;
    m_view.GetScroll(scroll);
    m_view.SetScroll(0.0f, 0.0f, false);
    m_view.DrawPlainRegion(&graphics, RectF(0.0f, 0.0f, static_cast<float>(side), static_cast<float>(side)));
    m_view.SetScroll(scroll.X, scroll.Y, false);
  }
  m_pPanSnapshot = picture;
}

void CSchematicWnd::DrawPanSnapshot(Gdiplus::Graphics* g, const RectF& r) {
  if (!g || !m_pPanSnapshot) return;
  Gdiplus::SolidBrush background(GetSchematicThemeValue(kPbrColorBackground).m_argb);
  g->FillRectangle(&background, r);
  PointF s;
  m_view.GetScroll(s);
  const float w = static_cast<float>(m_pPanSnapshot->GetWidth()), h = static_cast<float>(m_pPanSnapshot->GetHeight());
  const float left = std::max(s.X, 0.0f), top = std::max(s.Y, 0.0f);
  const float right = std::min(s.X + r.Width, w), bottom = std::min(s.Y + r.Height, h);
  constexpr float kEpsilon = 1.1920929e-7f;
  if (right - left > kEpsilon && bottom - top > kEpsilon)
    g->DrawImage(m_pPanSnapshot, RectF(left - s.X, top - s.Y, right - left, bottom - top), left, top, right - left,
                 bottom - top, Gdiplus::UnitPixel);
}

void CSchematicWnd::PanTo(CPoint p) {
  const float x = m_panStartScroll.X + static_cast<float>(m_dragLastPos.x - p.x);
  const float y = m_panStartScroll.Y + static_cast<float>(m_dragLastPos.y - p.y);
  if (!m_view.SetScroll(x, y, true)) return;
  m_connectorHover = false;
  m_pHoverConnector = nullptr;
  RedrawAll();
}

void CSchematicWnd::EndPan() {
  delete m_pPanSnapshot;
  m_pPanSnapshot = nullptr;
  if (m_dragMode != DragPan) return;
  m_dragMode = m_savedDragMode;
  PointF s;
  m_view.GetScroll(s);
  m_view.SetScroll(std::round(s.X), std::round(s.Y), false);
  RedrawAll();
}

// --- Band ------------------------------------------------------------------------------------------

void CSchematicWnd::BeginBand() {
  if (!IsEditorRunMode()) return;
  if (!(CurrentKeyFlags() & MK_SHIFT) && !m_view.GetSelection().empty()) {
    m_view.ClearSelection(true);
    m_view.ClearFollowState();
    RedrawAll();
  }
  // The contents layer without the selection the band starts from, which is drawn over it.
  if (m_windowBuffer.GetWidth() > 0 && m_windowBuffer.GetHeight() > 0) RenderWindowBuffer();
  m_dragMode = DragBand;
  m_selectionBeforeBand = m_view.GetSelection();
  m_bandRect = RectF(ToSchematic(m_dragLastPos), Gdiplus::SizeF());
  m_captureHandle = CInstHandle();
}

// Each step repaints what changed: the band's four sides before and after, and the components
// that came into or left the selection with their frames and links. When the band turns over, or
// a single selection (drawn with its connectors' long labels) begins or ends, the whole area of
// the selection and both bands is repainted instead.
void CSchematicWnd::UpdateBand(CPoint p) {
  CEngineLock lock(m_view.GetEngine());
  const CPoint a = m_dragLastPos;
  const RectF previous = m_view.SchematicRectToClient(m_bandRect);
  const HandleList before = m_view.GetSelection();
  const RectF overlayBefore = m_view.SchematicRectToClient(m_view.GetOverlayBounds(true));
  m_bandRect = m_view.ClientRectToSchematic(
      RectF(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(p.x - a.x), static_cast<float>(p.y - a.y)));
  PbrSelectByBand(m_view, m_bandRect, m_selectionBeforeBand, (CurrentKeyFlags() & MK_SHIFT) != 0);
  for (const CInstHandle& h : m_view.GetSelection()) h.MarkDragged();
  const HandleList& after = m_view.GetSelection();
  const RectF current = m_view.SchematicRectToClient(m_bandRect);
  const bool turned = (previous.Width < 0) != (current.Width < 0) || (previous.Height < 0) != (current.Height < 0);
  if (turned || (before.size() == 1) != (after.size() == 1) ||
      (after.size() == 1 && !(before.front() == after.front()))) {
    RectF dirty;
    bool any = false;
    PbrGrow(dirty, any, overlayBefore);
    PbrGrow(dirty, any, m_view.SchematicRectToClient(m_view.GetOverlayBounds(true)));
    PbrGrow(dirty, any, PbrBandArea(a, m_prevMousePos));
    PbrGrow(dirty, any, PbrBandArea(a, p));
    if (any) RedrawRounded(dirty);
    return;
  }
  // The sides: the dash pattern runs round the whole rectangle, so all four are drawn again.
  const RectF o = NormalizeRectF(previous), n = NormalizeRectF(current);
  auto side = [](float x1, float y1, float x2, float y2) {
    return RectF(std::min(x1, x2) - 2.0f, std::min(y1, y2) - 2.0f, std::fabs(x2 - x1) + 4.0f, std::fabs(y2 - y1) + 4.0f);
  };
  const RectF sides[][2] = {
      {side(o.X, o.Y, o.GetRight(), o.Y), side(n.X, n.Y, n.GetRight(), n.Y)},
      {side(o.X, o.GetBottom(), o.GetRight(), o.GetBottom()), side(n.X, n.GetBottom(), n.GetRight(), n.GetBottom())},
      {side(o.X, o.Y, o.X, o.GetBottom()), side(n.X, n.Y, n.X, n.GetBottom())},
      {side(o.GetRight(), o.Y, o.GetRight(), o.GetBottom()), side(n.GetRight(), n.Y, n.GetRight(), n.GetBottom())},
  };
  std::vector<RectF> areas;
  for (const auto& pair : sides) {
    RectF both;
    RectF::Union(both, pair[0], pair[1]);
    areas.push_back(both);
  }
  // The components whose selection changed, with their labels, links and the frame around them.
  const float g = m_view.GetGridSize();
  auto redrawChanged = [&](const HandleList& from, const HandleList& against) {
    for (const CInstHandle& h : from) {
      if (h.FindInList(against) >= 0) continue;
      RectF r = m_view.SchematicRectToClient(m_view.GetHandlesBounds({h}, false, true, true));
      r.Inflate(g, g);
      areas.push_back(r);
    }
  };
  redrawChanged(before, after);
  redrawChanged(after, before);
  RedrawAreas(areas);
}

void CSchematicWnd::EndBand() {
  CEngineLock lock(m_view.GetEngine());
  PbrSelectByBand(m_view, m_bandRect, m_selectionBeforeBand, (CurrentKeyFlags() & MK_SHIFT) != 0);
  for (const CInstHandle& h : m_view.GetSelection()) h.ClearDragMark();
  m_selectionBeforeBand.clear();
  m_bandRect = RectF();
  if (m_dragMode == DragBand) m_dragMode = DragNone;
}

void CSchematicWnd::DrawBand(Gdiplus::Graphics* g) {
  if (!g) return;
  CGraphicsQualityScope quality(g, false);
  const float gs = m_view.GetGridSize();
  const bool rightwards = m_bandRect.Width >= 0;
  Gdiplus::Pen pen(GetSchematicThemeValue(rightwards ? kPbrColorBandSharp : kPbrColorBandUnsharp).m_argb, 1.3f);
  // Dash lengths count in pen widths.
  const float sharp[] = {gs / 2, gs / 4};
  const float unsharp[] = {gs / 3, gs / 6, gs / 3, gs / 2};
  if (gs > 0) {
    if (rightwards)
      pen.SetDashPattern(sharp, 2);
    else
      pen.SetDashPattern(unsharp, 4);
  }
  g->DrawRectangle(&pen, NormalizeRectF(m_view.SchematicRectToClient(m_bandRect)));
}

// --- Resize ----------------------------------------------------------------------------------------

void CSchematicWnd::BeginResize() {
  if (!IsEditorRunMode() || m_view.GetSelection().empty()) return;
  RedrawAll();
  if (m_windowBufferStale) {
    if (m_windowBuffer.GetWidth() > 0 && m_windowBuffer.GetHeight() > 0) RenderWindowBuffer();
    m_windowBufferStale = false;
  }
  m_dragMode = DragResize;
  m_resizeStartRect = m_view.GetSelection().front().GetRect();
}

// The component grows only once the pointer is past its right or bottom edge, and shrinks at once.
void CSchematicWnd::ResizeStep(CPoint q, CPoint p) {
  if (m_view.GetSelection().empty()) return;
  const float g = m_view.GetGridSize();
  const RectF r = m_view.SchematicRectToClient(m_view.GetSelection().front().GetScaledRect(g));
  CPoint c = p;
  if (p.x > q.x && static_cast<float>(p.x) < r.X + r.Width) c.x = q.x;
  if (p.y > q.y && static_cast<float>(p.y) < r.Y + r.Height) c.y = q.y;
  const PointF from = SnapClientPoint(PointF(static_cast<float>(q.x), static_cast<float>(q.y)), true);
  const PointF to = SnapClientPoint(PointF(static_cast<float>(c.x), static_cast<float>(c.y)), true);
  if (from.X == to.X && from.Y == to.Y) return;
  RectF dirty;
  bool any = false;
  PbrGrow(dirty, any, m_view.SchematicRectToClient(m_view.GetOverlayBounds(true)));
  m_view.ResizeSelectionBy(to.X - from.X, to.Y - from.Y);
  PbrGrow(dirty, any, m_view.SchematicRectToClient(m_view.GetOverlayBounds(true)));
  if (!any) return;
  const int left = static_cast<int>(std::floor(dirty.X)), top = static_cast<int>(std::floor(dirty.Y));
  RedrawRect(left, top, static_cast<int>(std::ceil(dirty.X + dirty.Width)) - left,
             static_cast<int>(std::ceil(dirty.Y + dirty.Height)) - top);
}

// The whole resize as one undoable step; a grip released where it started records nothing.
void CSchematicWnd::EndResize() {
  if (m_dragMode == DragResize) m_dragMode = DragNone;
  if (m_view.GetSelection().empty()) return;
  const SIntRect now = m_view.GetSelection().front().GetRect();
  if (now == m_resizeStartRect) return;
  ExecuteAction(new CActionResizeSelected(&m_view, m_resizeStartRect, now));
}

void CSchematicWnd::RedrawRounded(const RectF& area) {
  if (!(area.Width > 0) || !(area.Height > 0)) return;
  const int left = static_cast<int>(std::lround(area.X)), top = static_cast<int>(std::lround(area.Y));
  RedrawRect(left, top, static_cast<int>(std::lround(area.X + area.Width)) - left,
             static_cast<int>(std::lround(area.Y + area.Height)) - top);
}

// Several client areas, each drawn and shown by itself: the drawing leaves out what lies outside
// each one, so thin strips along a long band cost little.
void CSchematicWnd::RedrawAreas(const std::vector<RectF>& areas) {
  for (const RectF& area : areas) RedrawRounded(area);
}
