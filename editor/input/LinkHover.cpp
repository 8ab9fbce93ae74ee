// The schematic window's link hover: the link under the mouse pulses, its bend points are marked,
// Shift previews it straightened and Ctrl marks it for deletion; after a pause the value its source
// carries is read out beside it. The same link is what the link menu's commands act on.
#include <algorithm>
#include <cmath>

#include "editor/input/LinkHover.h"
#include "editor/undo/LinkActions.h"
#include "editor/window/EngineLock.h"
#include "editor/window/SchematicWnd.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Pen.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/themes/Theme.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// Keys for GetSchematicThemeValue: the colours are read as m_argb, the width and sizes as m_float,
// which DrawLinkHover multiplies by the grid size so that they follow the zoom.
constexpr int kHoverLinkDefaultColour = 581, kHoverLinkWidth = 582, kHoverStraightenColour = 585;
constexpr int kHoverContrastDefault = 586, kHoverBendPointSize = 588, kHoverDeleteIconSize = 589;
// The link menu's commands.
constexpr UINT kLinkMenuInsertPoint = 17013, kLinkMenuToggleStraight = 17014, kLinkMenuDelete = 17015,
               kLinkMenuRemovePoint = 17016, kLinkMenuRemoveAll = 17017;
// In grid units. The offsets -22 and -6 in GetLinkReadoutRect are worked out from these two, so
// change them together.
constexpr float kLinkReadoutWidth = 20.0f, kLinkReadoutHeight = 12.0f;

// Rounds the two edges, not the position and the size: X 10.4 with width 5.3 gives 10 to 16, where
// a rounded width would stop at 15. A rectangle without area becomes the empty CRect.
CRect HoverRoundedRect(const RectF& r) {
  if (r.Width <= 0.0f || r.Height <= 0.0f) return CRect();
  return CRect(static_cast<int>(std::lround(r.X)), static_cast<int>(std::lround(r.Y)),
               static_cast<int>(std::lround(r.X + r.Width)), static_cast<int>(std::lround(r.Y + r.Height)));
}

// An empty operand is left out; taken as a rectangle at 0,0 it would stretch the union to the
// window's corner.
CRect HoverUnionRect(const CRect& a, const CRect& b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}

// The wire's colour brightened towards its highlight by the intensity (the default link colour
// when its source has no type colour), and its contrast colour at a factor.
Gdiplus::ARGB LinkHighlightColour(const CLink* link, float intensity) {
  // A colour of 0 stands for "none", both for a null link and for a wire without a colour of its
  // own, and leads to the theme's default.
  const Gdiplus::ARGB c = link ? link->GetWireColour(intensity) : 0;
  return c ? c : GetSchematicThemeValue(kHoverLinkDefaultColour).m_argb;
}
Gdiplus::ARGB LinkContrastColour(const CLink* link, float factor) {
  CConnectorOut* source = link ? link->GetSource() : nullptr;
  const Gdiplus::ARGB c = source ? source->GetTypeSecondaryColour(factor) : 0;
  return c ? c : GetSchematicThemeValue(kHoverContrastDefault).m_argb;
}

}  // namespace

// The pointer is compared with the shown module's links and not followed, so it may be asked about
// a link that has since been deleted or belongs to a module no longer shown.
bool CSchematicWnd::IsShownLink(const CLink* link) const {
  if (!link) return false;
  const std::vector<CLink*> links = m_view.GetShownModuleLinks();
  return std::find(links.begin(), links.end(), link) != links.end();
}

// The remembered link is checked against the shown module at each call. It does not depend on
// m_linkHovered, so the menu's commands still find their link after the hover has ended.
CLink* CSchematicWnd::GetHoveredLink() const {
  return IsShownLink(m_linkHoverState.link) ? m_linkHoverState.link : nullptr;
}

// Stops the glow but keeps the link, marker and normal, which DeleteHoveredLink and the menu
// commands rely on. The flag is cleared before the repaint because DrawLinkHover draws while it is
// set.
void CSchematicWnd::EndLinkHover() {
  const bool was = m_linkHovered;
  const CRect r = was ? GetLinkHoverRect() : CRect();
  m_linkHoverState.phase = 0.0f;
  m_linkHovered = false;
  if (was) RedrawRect(r.left, r.top, r.Width(), r.Height());
}

// Finds the link for the mouse position and starts, moves or ends the hover. Staying on the same
// link keeps the phase running, so the readout does not wait again at each mouse move.
void CSchematicWnd::UpdateLinkHover(CPoint client) {
  const PointF p = ToSchematic(client);
  const float g = m_view.GetGridSize();
  CInstHandle h;
  const bool hit = m_view.HitTestComponent(p, h);
  const bool onSelected = hit && m_view.IsSelected(h);
  const bool onHandle = hit && h.HitTestResizeHandle(p, g);
  CLink* found = nullptr;
  // Links give way to a running drag, to Alt, to a selected component or a resize handle under the
  // mouse, and to a hovered action or connector.
  if (m_dragMode == DragNone && !WindowSystem::Instance().IsKeyDown(VK_MENU) && !onSelected && !onHandle &&
      m_hoverActionIndex == -1 && !m_connectorHover)
    found = FindLinkAt(p);
  if (!found) {
    if (m_linkHovered) EndLinkHover();
    return;
  }
  // The hover is painted over the window buffer, so a stale one is rendered first. With a buffer
  // of no size the flags stay set for a later call.
  if ((m_hoverRefresh || m_windowBufferStale) && m_windowBuffer.GetWidth() > 0 && m_windowBuffer.GetHeight() > 0) {
    RenderWindowBuffer();
    m_hoverRefresh = m_windowBufferStale = false;
  }
  CRect area;
  // Must come before the new link is stored: the area to repaint is worked out from the old one.
  if (m_linkHovered && m_linkHoverState.link != found) EndLinkHover();
  if (!m_linkHovered) {
    m_linkHoverState.phase = 0.0f;
    m_linkHoverState.link = found;
    m_linkHovered = true;
  } else {
    // The area at the old marker, taken before the marker is overwritten, so that the readout's
    // former place is repainted too.
    area = GetLinkHoverRect();
  }
  PointF marker, normal;
  // Called for the marker and normal it fills in; the distance itself is not needed, as FindLinkAt
  // has already chosen the link.
  CLinkHandle(found).Distance(p, g, &marker, &normal);
  const bool moved = marker.X != m_linkHoverState.marker.X || marker.Y != m_linkHoverState.marker.Y;
  m_linkHoverState.marker = marker;
  m_linkHoverState.normal = normal;
  area = moved ? HoverUnionRect(area, GetLinkHoverRect()) : GetLinkHoverRect();
  RedrawRect(area.left, area.top, area.Width(), area.Height());
}

// Places the readout on the side the normal points to, centred on the marker's height before the
// normal's shift. With normal (1, 0) it spans 4 to 24 grid units right of the marker; with (-1, 0)
// the offset -22 takes in its width of 20, giving 24 to 4 units left.
RectF CSchematicWnd::GetLinkReadoutRect() const {
  const float g = m_view.GetGridSize();
  const PointF& n = m_linkHoverState.normal;
  const PointF offset(n.X >= 0.0f ? 2.0f : -22.0f, -6.0f);
  const PointF corner(m_linkHoverState.marker.X + (2.0f * n.X + offset.X) * g,
                      m_linkHoverState.marker.Y + (2.0f * n.Y + offset.Y) * g);
  const PointF c = m_view.SchematicToClient(corner);
  return RectF(c.X, c.Y, kLinkReadoutWidth * g, kLinkReadoutHeight * g);
}

// The readout's place is included even before it appears, so the same area serves the whole hover.
// The extra grid unit on each side leaves room for what is drawn past the link's bounds, such as
// the squares on its bend points.
CRect CSchematicWnd::GetLinkHoverRect() const {
  CLink* link = GetHoveredLink();
  if (!link) return CRect();
  const float g = m_view.GetGridSize();
  RectF r = UnionRectF(m_view.SchematicRectToClient(CLinkHandle(link).GetBounds(g)), GetLinkReadoutRect());
  r.Inflate(g, g);
  return HoverRoundedRect(r);
}

// Advances the clock one step and returns the area for the caller to repaint, empty when there is
// no hover.
CRect CSchematicWnd::TickLinkHover() {
  if (!m_linkHovered) return CRect();
  HoverPhase::Advance(m_linkHoverState.phase);
  return GetLinkHoverRect();
}

void CSchematicWnd::DrawLinkHover(Gdiplus::Graphics* g) {
  CLink* link = m_linkHovered ? GetHoveredLink() : nullptr;
  if (!g || !link) return;
  const float gs = m_view.GetGridSize();
  const float phase = m_linkHoverState.phase;
  const float intensity = HoverPhase::Pulse(phase);
  PointF scroll;
  m_view.GetScroll(scroll);
  CGraphicsQualityScope quality(g, false);
  {
    // The link draws itself in unscrolled coordinates, so the scroll is taken off by a transform.
    // It is undone before the marks below, which convert their own points through
    // SchematicToClient and would otherwise be shifted twice.
    const Gdiplus::GraphicsState saved = g->Save();
    g->TranslateTransform(-scroll.X, -scroll.Y);
    link->Draw(g, gs, nullptr, m_dragMode == DragBendPoint, 0.0f, 0.0f, intensity);
    g->Restore(saved);
  }
  const CLinkHandle h(link);
  const WindowSystem& keys = WindowSystem::Instance();
  const bool shift = keys.IsKeyDown(VK_SHIFT), ctrl = keys.IsKeyDown(VK_CONTROL);
  // Shift and Ctrl held together count as neither and show the bend points and the readout.
  if (shift && !ctrl) {
    // Straightening takes the bend points away: the line it would leave.
    if (h.HasBendPoints()) {
      Gdiplus::Pen pen(GetSchematicThemeValue(kHoverStraightenColour).m_argb,
                       GetSchematicThemeValue(kHoverLinkWidth).m_float * gs);
      pen.SetDashStyle(Gdiplus::DashStyleDash);
      // The pin positions come in grid units and are scaled first; the bend points further down
      // are already scaled.
      const PointF from = m_view.SchematicToClient(ScalePointF(h.GetSourcePinPos(), gs));
      const PointF to = m_view.SchematicToClient(ScalePointF(h.GetTargetPinPos(), gs));
      g->DrawLine(&pen, from, to);
    }
  } else if (ctrl && !shift) {
    // A crossed disc at the marker: a Ctrl+click deletes the link.
    const float m = GetSchematicThemeValue(kHoverDeleteIconSize).m_float * gs;
    const PointF c = m_view.SchematicToClient(PointF(m_linkHoverState.marker.X - m, m_linkHoverState.marker.Y - m));
    const RectF square(c.X, c.Y, 2.0f * m + 1.0f, 2.0f * m + 1.0f);
    Gdiplus::SolidBrush disc(LinkHighlightColour(link, intensity));
    g->FillEllipse(&disc, square);
    Gdiplus::Pen cross(LinkContrastColour(link, 1.0f), m / 3.0f);
    // The cross is inset by half of m: with m = 6 the square is 13 wide and the cross 7, leaving 3
    // on each side.
    const RectF in(square.X + m / 2, square.Y + m / 2, square.Width - m, square.Height - m);
    g->DrawLine(&cross, PointF(in.X, in.Y), PointF(in.X + in.Width, in.Y + in.Height));
    g->DrawLine(&cross, PointF(in.X + in.Width, in.Y), PointF(in.X, in.Y + in.Height));
  } else {
    // Half the side of a square, which is centred on its bend point.
    const float m = GetSchematicThemeValue(kHoverBendPointSize).m_float * gs;
    Gdiplus::SolidBrush fill(LinkContrastColour(link, 1.0f));
    for (const PointF& b : h.GetScaledBendPoints(gs)) {
      const PointF c = m_view.SchematicToClient(b);
      g->FillRectangle(&fill, RectF(c.X - m, c.Y - m, 2.0f * m, 2.0f * m));
    }
    // ReadoutOpacity has no lower limit and is negative before the delay, hence the test. At 0.35
    // s the opacity is 0.5.
    if (phase > HoverPhase::kReadoutDelay) DrawValueReadout(g, HoverPhase::ReadoutOpacity(phase));
  }
}

// Returns true if a delete action was executed. The hover ends first, while the link still exists
// to give the area to repaint.
bool CSchematicWnd::DeleteHoveredLink() {
  EndLinkHover();
  CLink* link = GetHoveredLink();
  if (!link) return false;
  const CLinkHandle h(link);
  const CInstHandle source = h.GetSourceOwner(), target = h.GetTargetOwner();
  // Without both owners the action could not name the link, so nothing is deleted, though the
  // hover has ended.
  if (source.IsEmpty() || target.IsEmpty()) return false;
  // The action gets the link by its two components and pin indexes, not by pointer.
  ExecuteAction(new CActionDeleteLink(&m_view, source, h.GetSourcePinIndex(), target, h.GetTargetIndex()));
  // IsShownLink compares addresses, so a later link at the same address could pass for this one if
  // the pointer were kept.
  m_linkHoverState.link = nullptr;
  // Only the navigation panel follows: the window repaints itself.
  m_view.Refresh(static_cast<ISchematicViewWindow*>(this));
  return true;
}

// Without a link the states keep their defaults. Inserting and removing a point exclude each
// other, depending on whether the mouse is on a bend point.
CSchematicWnd::SLinkMenuStates CSchematicWnd::GetLinkMenuStates() const {
  SLinkMenuStates states;
  CLink* link = GetHoveredLink();
  if (!link) return states;
  const CLinkHandle h(link);
  const bool onBendPoint = h.HitBendPoint(ToSchematic(m_mousePos), m_view.GetGridSize(), nullptr) >= 0;
  const bool bends = h.HasBendPoints();
  states.insertEnabled = !onBendPoint;
  states.removeEnabled = onBendPoint;
  states.removeAllEnabled = bends;
  states.straightEnabled = bends;
  // Checked while the link is drawn curved.
  states.straightChecked = !h.IsStraight();
  return states;
}

// --- The link menu's commands ----------------------------------------------------------------

// Both pictures are made anew and the whole window shown at once.
void CSchematicWnd::FinishLinkCommand() {
  m_contentsBuffer.Release();
  RedrawAll();
}

void CSchematicWnd::OnInsertBendPoint() {
  CLink* link = GetHoveredLink();
  if (!link) return;
  const float g = m_view.GetGridSize();
  // The new point goes to the snapped mouse position, whereas removal tests the unsnapped one.
  const PointF at = m_view.ClientToSchematic(
      SnapClientPoint(PointF(static_cast<float>(m_mousePos.x), static_cast<float>(m_mousePos.y)), false));
  const CLinkHandle h(link);
  // Copied before InsertPointAt changes the link; taken later, undo would have no earlier points
  // to return to.
  std::vector<PointF> before = h.GetScaledBendPoints(g);
  // A negative index means no point was inserted, so no step is recorded.
  if (h.InsertPointAt(at, g) < 0) return;
  ExecuteAction(new CActionChangeLinkPoints(&m_view, link, std::move(before), h.GetScaledBendPoints(g)));
  FinishLinkCommand();
}

void CSchematicWnd::OnRemoveBendPoint() {
  CLink* link = GetHoveredLink();
  if (!link) return;
  const float g = m_view.GetGridSize();
  const CLinkHandle h(link);
  const int index = h.HitBendPoint(ToSchematic(m_mousePos), g, nullptr);
  // The mouse is not on a bend point: nothing changes and no step is recorded.
  if (index < 0) return;
  std::vector<PointF> before = h.GetScaledBendPoints(g);
  h.RemovePoint(index);
  ExecuteAction(new CActionChangeLinkPoints(&m_view, link, std::move(before), h.GetScaledBendPoints(g)));
  FinishLinkCommand();
}

void CSchematicWnd::OnRemoveAllBendPoints() {
  CLink* link = GetHoveredLink();
  if (!link || !CLinkHandle(link).HasBendPoints()) return;
  // Unlike inserting or removing one point, the link is not changed beforehand: the action gets
  // the present points and an empty list and does the removal itself.
  ExecuteAction(new CActionChangeLinkPoints(&m_view, link, CLinkHandle(link).GetScaledBendPoints(m_view.GetGridSize()), {}));
  FinishLinkCommand();
}

// Not an edit of the schematic's meaning: no step is recorded.
void CSchematicWnd::OnToggleStraightLink() {
  CLink* link = GetHoveredLink();
  // The same condition that enables the menu entry: without bend points there is nothing to
  // straighten.
  if (!link || !CLinkHandle(link).HasBendPoints()) return;
  CLinkHandle(link).ToggleStraight();
  FinishLinkCommand();
}

// A link command from the link menu; false for any other id.
bool CSchematicWnd::RunLinkCommand(UINT id) {
  switch (id) {
    case kLinkMenuInsertPoint:
      OnInsertBendPoint();
      return true;
    case kLinkMenuToggleStraight:
      OnToggleStraightLink();
      return true;
    case kLinkMenuDelete:
      // The other commands call FinishLinkCommand themselves; here it follows a deletion that took
      // place. The id counts as handled either way.
      if (DeleteHoveredLink()) FinishLinkCommand();
      return true;
    case kLinkMenuRemovePoint:
      OnRemoveBendPoint();
      return true;
    case kLinkMenuRemoveAll:
      OnRemoveAllBendPoints();
      return true;
    default:
      return false;
  }
}
