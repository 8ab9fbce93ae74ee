// The schematic window's connector hover: the connector under the mouse glows with a pulsing ring
// when it can start or end a link, and after a pause the value it carries is read out beside it.
// The readout of a hovered link's source is drawn here too.
#include <algorithm>
#include <cmath>

#include "editor/input/ConnectorReadout.h"
#include "editor/input/LinkHover.h"
#include "editor/window/SchematicWnd.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Pen.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/themes/Theme.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// Follows the connector under the mouse in m_pHoverConnector, while ticks advance
// m_connectorHoverPhase, which drives both the ring's pulse and the readout's delay and opacity.
// The stored pointer can outlive its component, so the rectangle methods check it through
// IsShownConnector first and return an empty rectangle when it is gone. Those client rectangles
// serve for drawing and for finding the area to repaint. DrawValueReadout also serves hovered
// links, which take precedence over a connector.
constexpr int kRingColour1 = 771, kRingColour2 = 772, kRingSpace = 773, kRingWidth = 774;
constexpr float kConnectorReadoutWidth = 20.0f, kConnectorReadoutHeight = 12.0f;
constexpr float kEmptyExtent = 1.1920929e-7f;

}  // namespace

// The connector still belongs to a component of the shown module: an edit or an undo can have
// taken its component away, so the pointer is compared, never followed, until it is found.
bool CSchematicWnd::IsShownConnector(const CConnectorBase* connector) const {
  if (!connector) return false;
  CSynth* engine = m_view.GetEngine();
  CInstCustom* module = engine ? engine->GetCurrentModule() : nullptr;
  if (!module) return false;
  // Looks at the direct children of the current module, not inside nested modules, whose
  // connectors aren't on view.
  for (const CInst* child : module->GetContents()->GetChildren()) {
    for (const CConnectorIn* c : child->GetInputs())
      if (c == connector) return true;
    for (const CConnectorOut* c : child->GetOutputs())
      if (c == connector) return true;
  }
  return false;
}

void CSchematicWnd::StartConnectorHover(CConnectorBase* connector) {
  m_connectorHover = true;
  m_pHoverConnector = connector;
  // Starting from zero makes the readout wait its full delay again for a new connector.
  m_connectorHoverPhase = 0.0f;
  // The ring shows where a link can start, or where the dragged one can end.
  m_connectorHoverAlt = (m_dragMode == DragNone && connector && (connector->IsOutput() || connector->HasLinks())) ||
                        (m_dragMode == DragLink && connector && connector->IsInput());
}

void CSchematicWnd::EndConnectorHover() {
  m_pHoverConnector = nullptr;
  m_connectorHover = false;
  m_connectorHoverPhase = 0.0f;
}

void CSchematicWnd::UpdateConnectorHover(UINT keyFlags, CPoint client) {
  (void)keyFlags;
  // Taken before the hover changes, so the old ring and readout are erased as well as the new ones
  // drawn.
  const CRect old = m_connectorHover ? GetConnectorHoverRect() : CRect();
  CConnectorBase* found = nullptr;
  // While Alt is held, an action is hovered or another kind of drag runs, nothing is looked up;
  // found stays null and a current hover ends below.
  if ((m_dragMode == DragNone || m_dragMode == DragLink) && !WindowSystem::Instance().IsKeyDown(VK_MENU) &&
      m_hoverActionIndex == -1) {
    const PointF p = ToSchematic(client);
    const float g = m_view.GetGridSize();
    CInstHandle h;
    SGuiItemRef item;
    if (m_view.HitTestComponent(p, h) && !h.HitTestResizeHandle(p, g) &&
        !(!m_guiEdit.GetShownModule().IsEmpty() && m_guiEdit.HitItem(p, g, item))) {
      found = h.ConnectorAt(p, g);
      // Moving about on the same connector doesn't restart the hover, so its phase runs on and the
      // readout stays.
      if (found && (!m_connectorHover || found != m_pHoverConnector)) StartConnectorHover(found);
    }
  }
  if (m_connectorHover && !found) EndConnectorHover();
  CRect area;
  area.UnionRect(old, GetConnectorHoverRect());
  RedrawRect(area.left, area.top, area.Width(), area.Height());
}

RectF CSchematicWnd::GetConnectorRingRect() const {
  if (!m_connectorHover || !IsShownConnector(m_pHoverConnector)) return RectF();
  return m_view.SchematicRectToClient(ScaleRectF(m_pHoverConnector->GetPinRect(), m_view.GetGridSize(), true));
}

RectF CSchematicWnd::GetConnectorReadoutRect() const {
  if (!m_connectorHover || !IsShownConnector(m_pHoverConnector)) return RectF();
  const float g = m_view.GetGridSize();
  const Gdiplus::Point pin = m_pHoverConnector->GetPinPos();
  // The box is 20 units wide, so an input's spans 24 to 4 units left of the pin and an output's 4
  // to 24 right of it. Starting 6 units above the pin centres its 12-unit height there.
  const float dx = m_pHoverConnector->IsInput() ? -24.0f : 4.0f;
  const PointF corner((static_cast<float>(pin.X) + dx) * g, (static_cast<float>(pin.Y) - 6.0f) * g);
  const PointF c = m_view.SchematicToClient(corner);
  return RectF(c.X, c.Y, kConnectorReadoutWidth * g, kConnectorReadoutHeight * g);
}

CRect CSchematicWnd::GetConnectorHoverRect() const {
  // The readout's area counts even before it is shown, so the repaint area covers the moment it
  // appears.
  RectF r = UnionRectF(GetConnectorRingRect(), GetConnectorReadoutRect());
  if (r.Width <= 0.0f || r.Height <= 0.0f) return CRect();
  const float g = m_view.GetGridSize();
  // A margin of one grid unit, since the ring is drawn outside the pin's rectangle.
  r.Inflate(g, g);
  return CRect(static_cast<int>(std::lround(r.X)), static_cast<int>(std::lround(r.Y)),
               static_cast<int>(std::lround(r.X + r.Width)), static_cast<int>(std::lround(r.Y + r.Height)));
}

// Returns the area to repaint, empty when nothing is hovered.
CRect CSchematicWnd::TickConnectorHover() {
  if (!m_connectorHover) return CRect();
  HoverPhase::Advance(m_connectorHoverPhase);
  return GetConnectorHoverRect();
}

void CSchematicWnd::DrawConnectorHover(Gdiplus::Graphics* g) {
  const RectF ring = GetConnectorRingRect();
  // An empty ring means no hover or a connector that is gone, so neither ring nor readout is
  // drawn.
  if (!g || ring.Width <= kEmptyExtent || ring.Height <= kEmptyExtent) return;
  const float gs = m_view.GetGridSize();
  CGraphicsQualityScope quality(g, false);
  if (m_connectorHoverAlt) {
    // A triangle wave with period 2: phase 0 gives 1, 0.5 gives 0.5, 1 gives 0 and 2 gives 1
    // again, so the colour runs back and forth without a jump.
    const float t = std::fabs(1.0f - std::fmod(m_connectorHoverPhase, 2.0f));
    const Gdiplus::ARGB colour =
        InterpolateColor(GetSchematicThemeValue(kRingColour1).m_argb, GetSchematicThemeValue(kRingColour2).m_argb, t);
    const float w = GetSchematicThemeValue(kRingWidth).m_float * gs;
    // The pen is centred on its path, so half its width is added to keep the full space between
    // pin and ring.
    const float d = GetSchematicThemeValue(kRingSpace).m_float * gs + w / 2;
    Gdiplus::Pen pen(colour, w);
    g->DrawEllipse(&pen, RectF(ring.X - d, ring.Y - d, ring.Width + 2 * d, ring.Height + 2 * d));
  }
  // While a link is being dragged the ring can show, but the readout stays away.
  if (m_dragMode == DragNone && m_connectorHoverPhase > HoverPhase::kReadoutDelay)
    DrawValueReadout(g, HoverPhase::ReadoutOpacity(m_connectorHoverPhase));
}

void CSchematicWnd::DrawValueReadout(Gdiplus::Graphics* g, float opacity) {
  CLink* link = m_linkHovered ? GetHoveredLink() : nullptr;
  CConnectorBase* connector = link ? link->GetSource() : nullptr;
  const bool forLink = connector != nullptr;
  // Also reached when a hovered link has no source.
  if (!connector && m_connectorHover && IsShownConnector(m_pHoverConnector)) connector = m_pHoverConnector;
  if (!connector) return;
  RectF box;
  PointF anchor;
  if (forLink) {
    box = GetLinkReadoutRect();
    anchor = m_view.SchematicToClient(m_linkHoverState.marker);
  } else {
    box = GetConnectorReadoutRect();
    const RectF ring = GetConnectorRingRect();
    // The ring rectangle is the pin's own, so its middle is where the arrow aims.
    anchor = PointF(ring.X + ring.Width / 2, ring.Y + ring.Height / 2);
  }
  // The box passed is the largest allowed; the readout shrinks it towards the anchor. A type
  // without a readout draws nothing, so the result isn't needed.
  CValueReadout(g, m_view.GetGridSize(), connector, opacity, anchor, box, forLink).Draw();
}
