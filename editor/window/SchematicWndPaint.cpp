// The schematic window's painting: the paint message through the window buffer, the picture with
// its cached contents layer and overlays, and the redraws that show a change at once. Temporary
// pictures cover only their part of the client area: at a large zoom a module is far larger than
// any window.
#include <algorithm>
#include <cmath>

#include "editor/window/EngineLock.h"
#include "editor/window/SchematicWnd.h"
#include "engine/component/ConnectorBase.h"
#include "engine/core/RunMode.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Pen.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/themes/Theme.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// Paints the window from two stacked pictures: a contents layer with the shown module, and a
// window buffer holding a copy of that layer with the overlays and gesture drawings on top. The
// paint message copies from the window buffer, rendering it first if it is stale or missing.
// RedrawAll and RedrawRect update the buffer and show it at once, while DrawStraight puts a small
// picture onto the window past both buffers. The drag mode and the capture, set by the mouse code,
// decide whether a paint runs now or waits.
constexpr int kColorCaptionHoverBorder = 92, kColorCaptionActiveBackground = 93, kColorCaptionActiveBorder = 95;
constexpr int kFloatCaptionCorner = 85, kFloatCaptionHoverBorder = 91, kFloatCaptionActiveBorder = 94;
constexpr int kColorCaptionEmptyHover1 = 97, kColorCaptionEmptyHover2 = 98, kColorCaptionEmptyBorder = 100;
constexpr int kFloatCaptionEmptyBorder = 99;
constexpr int kColorLongLabelActiveBackground = 55, kColorLongLabelActiveBorder = 57, kFloatLongLabelActiveBorder = 56;
constexpr int kColorLongLabelHoverBorder = 54, kFloatLongLabelHoverBorder = 53;
constexpr int kColorLinkAutoCreateFlash = 583, kColorLinkDrag = 584, kFloatBendPointSize = 588;
constexpr int kFloatLinkWidth = 582, kColorLinkContrastDefault = 586;

// The id has to suit the reader: the kColor constants go through here, the kFloat ones through
// WndFloat. The floats are sizes in grid units, which is why they are multiplied by the grid size
// where they are used.
uint32_t WndColour(int id) { return GetSchematicThemeValue(id).m_argb; }
float WndFloat(int id) { return GetSchematicThemeValue(id).m_float; }

// Each edge rounded to the nearest whole pixel: {left, top, right, bottom}.
CRect RoundEdges(const RectF& r) {
  // Rounding the edges and not the size lets neighbouring areas meet without a gap. With X 10.4
  // and width 10.4 the edges are 10 and 21, and an area starting at 20.8 begins at 21 as well.
  return CRect(static_cast<int>(std::lround(r.X)), static_cast<int>(std::lround(r.Y)),
               static_cast<int>(std::lround(r.X + r.Width)), static_cast<int>(std::lround(r.Y + r.Height)));
}

CRect Intersection(const CRect& a, const CRect& b) {
  CRect r;
  r.IntersectRect(a, b);
  return r;
}


}  // namespace

// --- The paint message ---------------------------------------------------------------------------

// While a gesture draws the window by itself the paint waits: the layer does not send the paint
// again, so the window is painted whole when the gesture ends.
bool CSchematicWnd::PaintDeferred() const {
  // m_forcePaint overrides every reason to wait, for one paint: OnPaint clears it.
  if (!IsEditorRunMode() || m_forcePaint) return false;
  // The range test relies on the order of the drag modes in the enum. A move whose m_dragReturned
  // is set does not hold the paint back.
  return (m_dragMode == DragMove && !m_dragReturned) || (m_dragMode >= DragLink && m_dragMode <= DragResize) ||
         !m_captureHandle.IsEmpty() || IsPanelGesture() || m_redrawAfterAction;
}

void CSchematicWnd::OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) {
  // Only the fact is kept, not the area, so the paint that makes up for this one has to cover the
  // whole client area.
  if (PaintDeferred()) {
    m_paintDeferred = true;
    return;
  }
  m_forcePaint = false;
  // Set after a component was drawn straight onto the window. The buffer still holds the older
  // picture, and copying it unchanged would bring that back.
  if (m_windowBufferStale) {
    if (m_windowBuffer.GetWidth() > 0 && m_windowBuffer.GetHeight() > 0) RenderWindowBuffer();
    m_windowBufferStale = false;
  }
  // A deferred paint left parts unpainted: this one covers the whole client area.
  CRect area = dirty;
  if (m_paintDeferred || !IsEditorRunMode()) area = window.GetClientRect();
  m_paintDeferred = false;
  // Without a Graphics there is no picture to copy yet, as at the first paint or after
  // ReleaseBuffers.
  if (!m_windowGraphics) RenderWindowBuffer();
  const Gdiplus::Rect clip(area.left, area.top, area.Width(), area.Height());
  m_windowBuffer.DrawTo(&graphics, &clip);
}

// Both pictures anew: the window buffer's bitmap made again and the schematic drawn into it.
// The window buffer's bitmap is kept when it has one: the opaque contents layer covers all of it.
void CSchematicWnd::RenderWindowBuffer() {
  // Marks the layer stale so that DrawSchematic draws the module again and does not copy the old
  // picture.
  m_contentsStale = true;
  m_windowBuffer.DropCachedBitmap();
  // A window without area has nothing to hold. Both pictures are given up and made again once
  // there is a size.
  if (m_windowBuffer.GetWidth() <= 0 || m_windowBuffer.GetHeight() <= 0) {
    ReleaseBuffers();
    return;
  }
  // Fetched once and then kept for later redraws, so code that changes its clip or mode has to put
  // it back.
  if (!m_windowGraphics) m_windowGraphics = m_windowBuffer.GetGraphics();
  DrawSchematic(m_windowGraphics, nullptr);
}

bool CSchematicWnd::NeedsContents() const { return m_contentsStale || !m_contentsBuffer.HasBitmap(); }

// The Graphics pointer is cleared together with the bitmap it draws into. RedrawRect and OnPaint
// read null as having no picture.
void CSchematicWnd::ReleaseBuffers() {
  m_windowBuffer.Release();
  m_contentsBuffer.Release();
  m_windowGraphics = nullptr;
}

// --- The picture ------------------------------------------------------------------------------------

void CSchematicWnd::DrawSchematic(Gdiplus::Graphics* g, const CRect* clip) {
  if (!g) return;
  StartGuiEventTimer();
  CEngineLock lock(m_view.GetEngine());
  const CRect client = GetClientCRect();
  // During a pan with a snapshot that picture replaces everything. The contents layer and the
  // overlays are neither drawn nor refreshed.
  if (m_pPanSnapshot) {
    DrawPanSnapshot(g, GetClientRectF());
    return;
  }
  const CRect target = clip ? *clip : client;
  const Gdiplus::Rect part(target.left, target.top, target.Width(), target.Height());
  const RectF clientF = GetClientRectF();
  // The contents layer is rendered only where no gesture relies on the picture as it stands.
  // A missing picture is always made: a gesture can only rely on a picture that exists.
  const bool mayRebuild = m_dragMode == DragNone || m_dragMode == DragPan || m_dragMode >= DragPanelResize ||
                          (m_dragMode == DragMove && m_dragReturned) || NeedsContents();
  {
    // The contents layer is opaque: copied, not blended.
    const Gdiplus::CompositingMode blend = g->GetCompositingMode();
    g->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    // Rendered again into the bitmap it has: a new one for every redraw costs more than drawing.
    if (mayRebuild && NeedsContents()) {
      if (Gdiplus::Graphics* cg = m_contentsBuffer.Reuse()) m_view.DrawShownModule(cg, clientF);
      m_contentsStale = false;
    }
    m_contentsBuffer.DrawTo(g, &part);
    g->SetCompositingMode(blend);
  }
  // Comes after the layer is copied, since the opaque copy would cover these components.
  if (m_dragMode == DragBand) m_view.DrawComponents(g, m_selectionBeforeBand);
  const bool noBar = m_dragMode == DragBand;
  // A hover rectangle reset by RunActionBarCommand has no width or height, so nothing is greyed
  // then.
  const bool grey = m_hoverActionRect.Width > 1.1920929e-7f && m_hoverActionRect.Height > 1.1920929e-7f &&
                    m_hoverActionIndex == 3 && !m_view.AllSelectedAreModules();
  // The overlays leave out what lies outside the part drawn.
  const RectF partF(static_cast<float>(part.X), static_cast<float>(part.Y), static_cast<float>(part.Width),
                    static_cast<float>(part.Height));
  m_view.DrawOverlays(g, clip ? partF : clientF, noBar, grey, m_dragMode != DragMove);
  // Drawn last, so a dragged link, a band or a hover lies above the overlays.
  DrawGestureOverlay(g);
}

void CSchematicWnd::DrawGestureOverlay(Gdiplus::Graphics* g) {
  // Gesture and hover drawings belong to the editor. In other run modes the picture ends with the
  // overlays.
  if (!IsEditorRunMode() || !g) return;
  switch (m_dragMode) {
    case DragLink:
      DrawLinkDrag(g);
      DrawLinkDropPreview(g);
      break;
    case DragBendPoint:
      DrawBendPoints(g);
      break;
    case DragBand:
      DrawBand(g);
      break;
    case DragGuiBand:
      DrawGuiBand(g);
      break;
    default:
      // The first flag set wins, so one hover drawing shows at a time even if several hovers are
      // active.
      if (m_connectorHover)
        DrawConnectorHover(g);
      else if (m_linkHovered)
        DrawLinkHover(g);
      else if (m_renameHover)
        DrawRenameHighlight(g, m_edit.GetWindow() != nullptr);  // the active one while the edit is open
      break;
  }
  DrawAutoLinkCandidates(g);
}

void CSchematicWnd::DrawLinkDrag(Gdiplus::Graphics* g) {
  const float gs = m_view.GetGridSize();
  CGraphicsQualityScope quality(g, false);
  // The line's ends are client pixels already, so only the width is scaled by the grid size.
  Gdiplus::Pen pen(WndColour(kColorLinkDrag), WndFloat(kFloatLinkWidth) * gs);
  pen.SetDashStyle(Gdiplus::DashStyleDash);
  g->DrawLine(&pen, m_linkDragStartPx, m_linkDragEnd);
}

void CSchematicWnd::DrawBendPoints(Gdiplus::Graphics* g) {
  if (!m_pEditedLink) return;
  const float gs = m_view.GetGridSize();
  // The theme value is half the square's side. A value of 0.2 at a grid size of 20 gives a side of
  // 8, reaching 4 pixels each way from the bend point.
  const float side = 2.0f * WndFloat(kFloatBendPointSize) * gs;
  CGraphicsQualityScope quality(g, false);
  Gdiplus::SolidBrush fill(WndColour(kColorLinkContrastDefault));
  // The points come back already scaled by the grid size, so SchematicToClient is all that is left
  // to place them on the window.
  for (const PointF& p : CLinkHandle(m_pEditedLink).GetScaledBendPoints(gs)) {
    const PointF c = m_view.SchematicToClient(p);
    g->FillRectangle(&fill, RectF(c.X - side / 2, c.Y - side / 2, side, side));
  }
}

void CSchematicWnd::DrawRenameHighlight(Gdiplus::Graphics* g, bool active) {
  if (m_renameHandle.IsEmpty() || !g) return;
  CGraphicsQualityScope quality(g, false);
  const float gs = m_view.GetGridSize();
  // Ctrl is read live, because an empty label shows only while it is held. This matches
  // PressOnComponent, where Ctrl makes an empty label open for renaming.
  const bool ctrl = WindowSystem::Instance().IsKeyDown(VK_CONTROL);
  if (m_renameConnectorIndex == -1) {
    const RectF r = m_view.SchematicRectToClient(m_renameHandle.GetLabelRect(g, gs));
    const float corner = WndFloat(kFloatCaptionCorner) * gs;
    // Three looks share the rectangle: filled and bordered while the edit is open, a border alone
    // for a hovered name, and a gradient for an empty label with Ctrl held. An empty label without
    // Ctrl draws nothing.
    if (active) {
      Gdiplus::SolidBrush fill(WndColour(kColorCaptionActiveBackground));
      FillRoundRect(g, &fill, r, corner);
      Gdiplus::Pen pen(WndColour(kColorCaptionActiveBorder), WndFloat(kFloatCaptionActiveBorder) * gs);
      DrawRoundRect(g, &pen, r, corner);
    } else if (!m_renameHandle.GetLabel().IsEmpty()) {
      Gdiplus::Pen pen(WndColour(kColorCaptionHoverBorder), WndFloat(kFloatCaptionHoverBorder) * gs);
      DrawRoundRect(g, &pen, r, corner);
    } else if (ctrl) {
      Gdiplus::LinearGradientBrush fill(r, Gdiplus::Color(WndColour(kColorCaptionEmptyHover1)),
                                        Gdiplus::Color(WndColour(kColorCaptionEmptyHover2)), 90.0f);
      FillRoundRect(g, &fill, r, corner);
      Gdiplus::Pen pen(WndColour(kColorCaptionEmptyBorder), WndFloat(kFloatCaptionEmptyBorder) * gs);
      DrawRoundRect(g, &pen, r, corner);
    }
    return;
  }
  // A connector's long label: rounded on the body's side.
  const RectF r = m_view.SchematicRectToClient(m_view.GetConnectorLabelRect(m_renameHandle, m_renameConnectorIndex));
  const float radius = r.Height / 2;
  CConnectorBase* connector = m_renameHandle.GetConnector(m_renameConnectorIndex);
  // A connector that cannot be found counts as unnamed, so it is drawn only while active or with
  // Ctrl held.
  const bool named = connector && !connector->GetName().IsEmpty();
  if (active) {
    Gdiplus::SolidBrush fill(WndColour(kColorLongLabelActiveBackground));
    FillRoundRect(g, &fill, r, radius);
    Gdiplus::Pen pen(WndColour(kColorLongLabelActiveBorder), WndFloat(kFloatLongLabelActiveBorder) * gs);
    DrawRoundRect(g, &pen, r, radius);
  } else if (named) {
    Gdiplus::Pen pen(WndColour(kColorLongLabelHoverBorder), WndFloat(kFloatLongLabelHoverBorder) * gs);
    DrawRoundRect(g, &pen, r, radius);
  } else if (ctrl) {
    Gdiplus::LinearGradientBrush fill(r, Gdiplus::Color(WndColour(kColorCaptionEmptyHover1)),
                                      Gdiplus::Color(WndColour(kColorCaptionEmptyHover2)), 90.0f);
    FillRoundRect(g, &fill, r, radius);
  }
}

void CSchematicWnd::DrawAutoLinkCandidates(Gdiplus::Graphics* g) {
  if (m_autoLinkCandidates.empty() || !g || !IsEditorRunMode()) return;
  CGraphicsQualityScope quality(g, false);
  const float gs = m_view.GetGridSize();
  const float width = WndFloat(kFloatLinkWidth) * gs;
  for (const SLinkCandidate& c : m_autoLinkCandidates) {
    // Candidates name pins, not pixels. The ends are worked out at each drawing, so the lines
    // follow a scroll, a zoom or a moved component.
    const PointF a = m_view.SchematicToClient(c.GetSourcePinPos(gs));
    const PointF b = m_view.SchematicToClient(c.GetTargetPinPos(gs));
    // The blink count picks the phase: even is dashed in the flash colour, odd is solid in the
    // source connector's type colour, or in the flash colour if there is no connector. Starting at
    // 2, the first phase is dashed.
    if (m_autoLinkBlinkCount % 2 == 0) {
      Gdiplus::Pen pen(WndColour(kColorLinkAutoCreateFlash), width);
      pen.SetDashStyle(Gdiplus::DashStyleDash);
      g->DrawLine(&pen, a, b);
    } else {
      CConnectorBase* out = c.source.GetConnector(c.sourceIndex);
      Gdiplus::Pen pen(out ? out->GetTypeColour(1.0f) : WndColour(kColorLinkAutoCreateFlash), width);
      g->DrawLine(&pen, a, b);
    }
  }
}

// --- Redraws ----------------------------------------------------------------------------------------

void CSchematicWnd::RedrawAll() {
  CSynth* engine = m_view.GetEngine();
  if (!engine || !Window::IsWindow(m_hWnd)) return;
  CEngineLock lock(engine);
  const CRect client = GetClientCRect();
  // The snapshot is the whole picture during a pan, so the module is not rendered. RedrawRect
  // brings it into the buffer and onto the window.
  if (m_pPanSnapshot) {
    RedrawRect(client.left, client.top, client.Width(), client.Height());
    return;
  }
  RenderWindowBuffer();
  // Shown now when the window has painted before, else with its first paint.
  const Gdiplus::Rect all(client.left, client.top, client.Width(), client.Height());
  // The finished buffer is copied in one step, so no half-drawn state shows. If the window cannot
  // be drawn now, it is invalidated and the paint message brings the same buffer.
  const bool shown = m_hWnd->DrawNow(nullptr, [&](Gdiplus::Graphics& g) {
    g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    m_windowBuffer.DrawTo(&g, &all);
  });
  if (!shown) m_hWnd->Invalidate();
}

void CSchematicWnd::RedrawRect(const CRect& rect) { RedrawRect(rect.left, rect.top, rect.Width(), rect.Height()); }

// Refreshes overlays and gesture drawings within the area. It does not mark the contents layer
// stale, so a changed component shows only if something else did, as RedrawAll does through
// RenderWindowBuffer.
void CSchematicWnd::RedrawRect(int left, int top, int width, int height) {
  if (width == 0 || height == 0 || !Window::IsWindow(m_hWnd)) return;
  // A negative size means the area was given from its far edge. Left 50 with width -20 becomes
  // left 30 with width 20. The edge has to move before the sign is turned.
  if (width < 0) left += width, width = -width;
  if (height < 0) top += height, height = -height;
  CEngineLock lock(m_view.GetEngine());
  // With no picture yet there is nothing to update in part; the next paint renders it whole.
  if (!m_windowGraphics) return;
  const CRect area(left, top, left + width, top + height);
  {
    // The Graphics is shared by later redraws. Without the restore, this clip would cut them off
    // as well.
    Gdiplus::GraphicsState saved = m_windowGraphics->Save();
    m_windowGraphics->SetClip(Gdiplus::Rect(left, top, width, height));
    DrawSchematic(m_windowGraphics, &area);
    m_windowGraphics->Restore(saved);
  }
  const Gdiplus::Rect clip(left, top, width, height);
  m_hWnd->DrawNow(&area, [&](Gdiplus::Graphics& g) {
    g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    m_windowBuffer.DrawTo(&g, &clip);
  });
}

// Brings the buffer up to date without showing it. The size test keeps a window without area from
// dropping its pictures here.
void CSchematicWnd::RebuildBackBuffer() {
  if (m_windowBuffer.GetWidth() <= 0 || m_windowBuffer.GetHeight() <= 0) return;
  RenderWindowBuffer();
}

// A picture of the area (client pixels) made in a bitmap no larger than the part of it inside the
// client area, drawn straight onto the window.
void CSchematicWnd::DrawStraight(const RectF& area, bool overlays, CInst* component, bool sides) {
  if (!Window::IsWindow(m_hWnd)) return;
  // Cutting to the client area bounds the bitmap by the window's size, however large the zoomed
  // component is. An area wholly outside leaves nothing to draw.
  const CRect part = Intersection(RoundEdges(area), GetClientCRect());
  if (part.IsRectEmpty()) return;
  Gdiplus::Bitmap picture(part.Width(), part.Height(), Gdiplus::PixelFormat32bppPARGB);
  {
    Gdiplus::Graphics g(&picture);
    // Lets the drawing code below go on using client coordinates: with part.left at 300, client X
    // 300 lands in the bitmap's column 0.
    g.TranslateTransform(static_cast<float>(-part.left), static_cast<float>(-part.top));
    const RectF region(static_cast<float>(part.left), static_cast<float>(part.top), static_cast<float>(part.Width()),
                       static_cast<float>(part.Height()));
    // With sides set, the region is drawn as a piece of the schematic and the component argument
    // is not used.
    if (sides)
      m_view.DrawSchematicRegion(&g, region, true);
    else
      m_view.DrawComponentRegion(&g, region, component);
    if (overlays) DrawGestureOverlay(&g);
  }
  // The inner block has ended the Graphics on the picture by now, so its drawing is complete
  // before the picture is put on the window.
  m_hWnd->DrawNow(&part, [&](Gdiplus::Graphics& g) {
    g.DrawImage(&picture, static_cast<float>(part.left), static_cast<float>(part.top));
  });
}

void CSchematicWnd::RedrawComponent(const CInstHandle& h) {
  // During these gestures the window is drawn by the gesture itself, and a component drawn in
  // between would cover it.
  if ((m_dragMode >= DragPan && m_dragMode <= DragResize) || m_quickRedrawOff || h.IsEmpty()) return;
  const float gs = m_view.GetGridSize();
  const RectF r = h.GetScaledRect(gs);
  const float q = gs / 4;
  // The margin is a quarter cell on three sides and three quarters on the right. At a grid size of
  // 20, a body from X 100 to 180 gives an area from 95 to 195. Variable connectors add 4.25 cells,
  // 85 pixels here, below.
  RectF area(r.X - q, r.Y - q, r.Width + gs, r.Height + 2 * q);
  if (h.HasVariableConnectors()) area.Height += 4.25f * gs;
  DrawStraight(m_view.SchematicRectToClient(area), true, h.inst, false);
  // The window is now ahead of the buffer, so the next paint has to render before it copies.
  m_windowBufferStale = true;
}

void CSchematicWnd::RedrawComponentArea(const CInstHandle& h, const CRect& rect) {
  if ((m_dragMode >= DragPan && m_dragMode <= DragResize) || m_quickRedrawOff || h.IsEmpty()) return;
  // An eighth of a cell, but at least one pixel: grid size 20 gives 2, and 4 gives 0, raised to 1.
  const int m = std::max(1, static_cast<int>(m_view.GetGridSize() / 8));
  const CRect grown(rect.left - m, rect.top - m, rect.right + m, rect.bottom + m);
  const CRect body = RoundEdges(m_view.SchematicRectToClient(h.GetScaledRect(m_view.GetGridSize())));
  // The given area is in client pixels. Its margin may not spill over the body's edge, and an area
  // that misses the body draws nothing.
  const CRect part = Intersection(grown, body);
  if (part.IsRectEmpty()) return;
  DrawStraight(RectF(static_cast<float>(part.left), static_cast<float>(part.top), static_cast<float>(part.Width()),
                     static_cast<float>(part.Height())),
               true, h.inst, false);
  m_windowBufferStale = true;
}

void CSchematicWnd::RedrawComponentSides(const CInstHandle& h) {
  if (h.IsEmpty()) return;
  const float gs = m_view.GetGridSize(), q = gs / 4;
  const RectF r = h.GetScaledRect(gs);
  // Two strips cover the edges with the pins and leave the middle alone. At a grid size of 20 the
  // left one runs from 5 pixels outside to 45 inside, and the right one from 45 inside to 15
  // outside.
  RectF left(r.X - q, r.Y - q, 2 * gs + 2 * q, r.Height + 2 * q);
  RectF right(r.X + r.Width - 2 * gs - q, r.Y - q, 3 * gs, r.Height + 2 * q);
  const HandleList& selection = m_view.GetSelection();
  // A component selected alone has its connector labels redrawn too, so the strips are widened to
  // take them in.
  if (selection.size() == 1 && selection.front() == h) {
    RectF::Union(left, left, m_view.GetInputLabelsBounds(h));
    RectF::Union(right, right, m_view.GetOutputLabelsBounds(h));
  }
  DrawStraight(m_view.SchematicRectToClient(left), false, nullptr, true);
  DrawStraight(m_view.SchematicRectToClient(right), false, nullptr, true);
}

RectF CSchematicWnd::GetContentWindowRect(bool withLinks) const {
  return m_view.SchematicRectToClient(m_view.GetOverlayBounds(withLinks));
}

void CSchematicWnd::RedrawSelectionArea() {
  const CRect r = RoundEdges(GetContentWindowRect(true));
  RedrawRect(r.left, r.top, r.Width(), r.Height());
  // Candidate lines can reach pins far from the selection, outside the bounds redrawn above.
  RedrawAutoLinkCandidates();
}

RectF CSchematicWnd::CandidateArea(const SLinkCandidate& c) const {
  const float gs = m_view.GetGridSize();
  const PointF a = m_view.SchematicToClient(c.GetSourcePinPos(gs));
  const PointF b = m_view.SchematicToClient(c.GetTargetPinPos(gs));
  // Half a cell is added on each side for the line's width. It also gives a level line a height:
  // ends at the same Y would make the area 0 high, and RedrawRect skips that.
  return RectF(std::min(a.X, b.X) - gs / 2, std::min(a.Y, b.Y) - gs / 2, std::fabs(b.X - a.X) + gs,
               std::fabs(b.Y - a.Y) + gs);
}

void CSchematicWnd::RedrawAutoLinkCandidates() {
  // Walks a copy, so the loop holds even if a redraw changes the list.
  for (const SLinkCandidate& c : std::vector<SLinkCandidate>(m_autoLinkCandidates)) {
    const CRect r = RoundEdges(CandidateArea(c));
    RedrawRect(r.left, r.top, r.Width(), r.Height());
  }
}

void CSchematicWnd::EraseAutoLinkCandidates() {
  std::vector<SLinkCandidate> kept;
  // With the member list empty, DrawAutoLinkCandidates returns at once, so redrawing each line's
  // area paints it without the line. The list goes back at the end, and the next redraw shows the
  // lines again.
  kept.swap(m_autoLinkCandidates);
  for (const SLinkCandidate& c : kept) {
    const CRect r = RoundEdges(CandidateArea(c));
    RedrawRect(r.left, r.top, r.Width(), r.Height());
  }
  m_autoLinkCandidates.swap(kept);
}

void CSchematicWnd::RedrawRenameLabel() {
  if (m_renameHandle.IsEmpty()) return;
  const float gs = m_view.GetGridSize();
  RectF r;
  // An index of -1 stands for the component's own label, whose size has to be measured from its
  // text. A connector's label rectangle comes from the view without a Graphics.
  if (m_renameConnectorIndex != -1) {
    r = m_view.GetConnectorLabelRect(m_renameHandle, m_renameConnectorIndex);
  } else {
    Gdiplus::Bitmap measure(1, 1, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&measure);
    r = m_renameHandle.GetLabelRect(&g, gs);
  }
  r = m_view.SchematicRectToClient(r);
  // A cell of margin on each side takes in the highlight's border, which is drawn across the
  // label's edge.
  r.Inflate(gs, gs);
  const CRect e = RoundEdges(r);
  RedrawRect(e.left, e.top, e.Width(), e.Height());
}
