// The mouse and arrow-key gestures on a front panel in editing, shown inside the schematic: a band
// over the panel's items, moving the selected items, resizing one item by a corner, resizing the
// panel's client area by an edge, and the one-click toggles of an item's edge alignment and of the
// readout's unit. Each gesture changes the display while it runs and ends in one undoable action.
#include <algorithm>
#include <cmath>

#include "editor/undo/GuiItemActions.h"
#include "editor/window/EngineLock.h"
#include "editor/window/SchematicWnd.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Pen.h"
#include "plugin/base/AppSettings.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/themes/Theme.h"
#include "theme/controls/ToolTip.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

constexpr int kPgColorBandSharp = 6, kPgColorBandUnsharp = 7;

void PgGrow(RectF& into, bool& any, const RectF& r) {
  if (!(r.Width > 0) && !(r.Height > 0)) return;
  if (!any) {
    into = r;
    any = true;
    return;
  }
  RectF::Union(into, into, r);
}

PointF PgPoint(CPoint p) { return PointF(static_cast<float>(p.x), static_cast<float>(p.y)); }

// The band between two client points, normalised and grown by 2 pixels left and top and 4 in size.
RectF PgBandArea(CPoint a, CPoint b) {
  return RectF(static_cast<float>(std::min(a.x, b.x)) - 2.0f, static_cast<float>(std::min(a.y, b.y)) - 2.0f,
               static_cast<float>(std::abs(b.x - a.x)) + 4.0f, static_cast<float>(std::abs(b.y - a.y)) + 4.0f);
}

}  // namespace

// --- Entry points --------------------------------------------------------------------------------

// The press is the panel's when the module is selected and its panel is in editing: the module
// becomes the edited panel (another one restarts at its outer level) and its items are collected.
bool CSchematicWnd::StartGuiGesture(const CInstHandle& h) {
  if (!IsEditorRunMode() || h.IsEmpty() || !h.IsModule() || h.IsPanelLocked() || !m_view.IsSelected(h)) return false;
  m_guiEdit.SetModule(h);
  m_guiEdit.Rebuild(m_guiEdit.GetEditedModule());
  return true;
}

bool CSchematicWnd::OnGuiPress(const CInstHandle& h, CPoint client) {
  if (!StartGuiGesture(h)) return false;
  const float g = m_view.GetGridSize();
  const PointF p = ToSchematic(client);
  if (const int side = m_guiEdit.HitAlignButton(p, g)) {
    ToggleGuiItemEdge(side);
    return true;
  }
  if (!m_guiEdit.IsInPanel(p, g)) return false;
  Gdiplus::Bitmap measure(1, 1, Gdiplus::PixelFormat32bppPARGB);
  Gdiplus::Graphics text(&measure);
  const bool ctrl = (CurrentKeyFlags() & MK_CONTROL) != 0;
  // A selected item under the point: the grid point inside one of the selection's areas.
  const PointF origin = m_guiEdit.PanelOrigin(g);
  const PointF grid((p.X - origin.X) / g, (p.Y - origin.Y) / g);
  const auto& selection = m_guiEdit.GetSelection();
  const bool onSelected = std::any_of(selection.begin(), selection.end(), [&](const SGuiItemRef& item) {
    return item.panel && item.GetArea().Contains(grid);
  });
  if (const int edge = m_guiEdit.HitPanelEdge(p, g))
    StartPanelResize(edge, client);
  else if (ctrl && m_guiEdit.HitReadout(p, g, &text))
    ToggleMeasurementUnits();
  else if (const int corner = m_guiEdit.HitSelectionCorner(p, g))
    StartGuiResize(corner);
  else if (onSelected)
    StartGuiMove(client);
  else
    StartGuiBand(client);
  return true;
}

bool CSchematicWnd::OnGuiDoubleClick(const CInstHandle& h, CPoint client) {
  if (!StartGuiGesture(h)) return false;
  const float g = m_view.GetGridSize();
  const PointF p = ToSchematic(client);
  if (const int side = m_guiEdit.HitAlignButton(p, g)) {
    ToggleGuiItemEdge(side);
    return true;
  }
  // The point in the module's panel where the item editor draws it (the handle's own test takes
  // the module's position off twice and misses the panel).
  if (!m_guiEdit.IsInShownPanel(p, g)) return false;
  Gdiplus::Bitmap measure(1, 1, Gdiplus::PixelFormat32bppPARGB);
  Gdiplus::Graphics text(&measure);
  const UINT keys = CurrentKeyFlags();
  SGuiItemRef hit;
  if ((keys & MK_CONTROL) && m_guiEdit.HitReadout(p, g, &text)) {
    ToggleMeasurementUnits();
  } else if (m_guiEdit.HitItem(p, g, hit) && hit.panel && m_guiEdit.GetEditedModule().IsModule()) {
    m_guiEdit.SetSelection({hit});
    // The item is the panel of a sub-module: with Shift that module is shown selected in its
    // parent, else its own panel is edited.
    const CInstHandle module = CInstHandle(hit.panel).GetParent();
    if (keys & MK_SHIFT) {
      const CInstHandle holder = module.GetParent();
      if (!holder.IsEmpty()) {
        m_view.ShowModule(holder);
        m_view.SetSelected(module, true);
      }
    } else if (module.IsModule()) {
      m_guiEdit.Rebuild(module);
    }
  } else {
    m_guiEdit.GoUp();
  }
  RedrawAll();
  return true;
}

bool CSchematicWnd::OnGuiRightPress(const CInstHandle& h, CPoint client) {
  if (!h.IsModule()) return true;
  m_guiEdit.SetModule(h);
  m_guiEdit.Rebuild(m_guiEdit.GetEditedModule());
  const float g = m_view.GetGridSize();
  SGuiItemRef hit;
  if (m_guiEdit.HitItem(ToSchematic(client), g, hit) && !m_guiEdit.IsSelected(hit)) {
    std::vector<SGuiItemRef> selection = m_guiEdit.GetSelection();
    selection.push_back(hit);
    m_guiEdit.SetSelection(std::move(selection));
    RedrawSelectionArea();
  }
  ShowPanelMenu(client);
  return true;
}

void CSchematicWnd::UpdateGuiGesture(CPoint now, CPoint previous) {
  (void)previous;
  switch (m_dragMode) {
    case DragGuiBand: UpdateGuiBand(now); break;
    case DragPanelResize: UpdatePanelResize(now); break;
    case DragGuiResize: UpdateGuiResize(now); break;
    case DragGuiMove: UpdateGuiMove(now); break;
    default: break;
  }
}

void CSchematicWnd::EndGuiGesture(CPoint at) {
  switch (m_dragMode) {
    case DragGuiBand: EndGuiBand(); break;
    case DragPanelResize: EndPanelResize(at); break;
    case DragGuiResize: EndGuiResize(at); break;
    case DragGuiMove: EndGuiMove(); break;
    default: m_dragMode = DragNone; break;
  }
}

// Repaints a client area (empty: nothing).
void CSchematicWnd::RedrawGuiArea(const RectF& area) {
  if (!(area.Width > 0) || !(area.Height > 0)) return;
  const int left = static_cast<int>(std::floor(area.X)), top = static_cast<int>(std::floor(area.Y));
  RedrawRect(left, top, static_cast<int>(std::ceil(area.X + area.Width)) - left,
             static_cast<int>(std::ceil(area.Y + area.Height)) - top);
}

// --- Moving the selected items ----------------------------------------------------------------

void CSchematicWnd::StartGuiMove(CPoint client) {
  const float g = m_view.GetGridSize();
  m_dragMode = DragGuiMove;
  m_guiMoveStartRect = m_guiMoveRect = m_guiEdit.SelectionBoundsInWindow(g);
  const PointF p = ToSchematic(client);
  m_guiMoveGrab = PointF(p.X - m_guiMoveRect.X, p.Y - m_guiMoveRect.Y);
  RedrawSelectionArea();
}

// Whole steps of a grid unit (an eighth with Ctrl); with Shift alone the selection's corner lands
// on whole grid units.
void CSchematicWnd::UpdateGuiMove(CPoint now) {
  const float g = m_view.GetGridSize();
  const UINT keys = CurrentKeyFlags();
  const bool ctrl = (keys & MK_CONTROL) != 0, snap = (keys & MK_SHIFT) && !ctrl;
  const float step = ctrl ? g / 8 : g;
  if (!(step > 0)) return;
  const PointF p = ToSchematic(now);
  PointF d(std::round((p.X - m_guiMoveRect.X - m_guiMoveGrab.X) / step) * step,
           std::round((p.Y - m_guiMoveRect.Y - m_guiMoveGrab.Y) / step) * step);
  if (snap) {
    d.X = std::round((m_guiMoveRect.X + d.X) / g) * g - m_guiMoveRect.X;
    d.Y = std::round((m_guiMoveRect.Y + d.Y) / g) * g - m_guiMoveRect.Y;
  }
  if (d.X == 0 && d.Y == 0) return;
  RectF dirty;
  bool any = false;
  PgGrow(dirty, any, m_view.SchematicRectToClient(m_guiEdit.DirtyRect(g)));
  m_guiMoveRect.Offset(d);
  m_guiEdit.OffsetSelection(d, g);
  PgGrow(dirty, any, m_view.SchematicRectToClient(m_guiEdit.DirtyRect(g)));
  if (any) RedrawGuiArea(dirty);
}

// The items moved for the display only: back, then the whole way as one action.
void CSchematicWnd::EndGuiMove() {
  m_dragMode = DragNone;
  const float g = m_view.GetGridSize();
  const PointF d(m_guiMoveRect.X - m_guiMoveStartRect.X, m_guiMoveRect.Y - m_guiMoveStartRect.Y);
  if (d.X == 0 && d.Y == 0) return;
  m_guiEdit.OffsetSelection(PointF(-d.X, -d.Y), g);
  ExecuteAction(new CActionOffsetGuiSelection(&m_view, m_guiEdit.GetSelection(), d));
}

// --- Resizing one item ------------------------------------------------------------------------

void CSchematicWnd::StartGuiResize(int corner) {
  if (m_guiEdit.GetSelection().empty()) return;
  const float g = m_view.GetGridSize();
  m_guiItemResizeEdge = corner;
  m_dragMode = DragGuiResize;
  m_resizedGuiItem = m_guiEdit.GetSelection().front();
  m_guiItemOrigArea = m_resizedGuiItem.GetArea();
  m_guiItemOrigWindowRect = m_view.SchematicRectToClient(m_guiEdit.SelectionBoundsInWindow(g));
}

// The dragged corner follows the snapped point; the opposite sides stay, at least a unit away.
RectF CSchematicWnd::ResizedGuiArea(CPoint client) {
  const float g = m_view.GetGridSize();
  const RectF& a = m_guiItemOrigArea;
  if (!(g > 0)) return a;
  const PointF s = SnapClientPoint(PgPoint(client), true);
  const float ux = a.X + (s.X - m_guiItemOrigWindowRect.X) / g;
  const float uy = a.Y + (s.Y - m_guiItemOrigWindowRect.Y) / g;
  float left = a.X, top = a.Y, right = a.X + a.Width, bottom = a.Y + a.Height;
  const int c = m_guiItemResizeEdge;
  if (c == 1 || c == 4) left = std::min(ux, right - 1.0f);
  if (c == 2 || c == 8) right = std::max(ux, left + 1.0f);
  if (c == 1 || c == 2) top = std::min(uy, bottom - 1.0f);
  if (c == 4 || c == 8) bottom = std::max(uy, top + 1.0f);
  return RectF(left, top, right - left, bottom - top);
}

void CSchematicWnd::UpdateGuiResize(CPoint now) {
  if (!m_resizedGuiItem.panel) return;
  const float g = m_view.GetGridSize();
  RectF dirty;
  bool any = false;
  PgGrow(dirty, any, m_view.SchematicRectToClient(m_guiEdit.DirtyRect(g)));
  m_resizedGuiItem.SetArea(ResizedGuiArea(now));
  PgGrow(dirty, any, m_view.SchematicRectToClient(m_guiEdit.DirtyRect(g)));
  if (any) RedrawGuiArea(dirty);
}

void CSchematicWnd::EndGuiResize(CPoint at) {
  m_dragMode = DragNone;
  if (!m_resizedGuiItem.panel) return;
  const RectF area = ResizedGuiArea(at);
  m_resizedGuiItem.SetArea(m_guiItemOrigArea);
  const SGuiItemRef item = m_resizedGuiItem;
  m_resizedGuiItem = SGuiItemRef();
  if (!(area.X == m_guiItemOrigArea.X && area.Y == m_guiItemOrigArea.Y && area.Width == m_guiItemOrigArea.Width &&
        area.Height == m_guiItemOrigArea.Height))
    ExecuteAction(new CActionChangeGuiItemArea(&m_view, item, area));
  RedrawAll();
}

// --- Resizing the panel's client area -------------------------------------------------------------

void CSchematicWnd::StartPanelResize(int edge, CPoint client) {
  m_dragMode = DragPanelResize;
  m_panelResizeStart = client;
  m_panelResizeEdge = edge;
  m_panelResizeOrigArea = m_guiEdit.GetEditedModule().GetPanelRect(m_view.GetGridSize());
}

// The dragged edge follows the snapped point; the area keeps at least one grid unit each way.
RectF CSchematicWnd::ResizedPanelArea(CPoint client) {
  const float g = m_view.GetGridSize();
  const PointF s = SnapClientPoint(PgPoint(m_panelResizeStart), true);
  const PointF e = SnapClientPoint(PgPoint(client), true);
  RectF r = m_panelResizeOrigArea;
  const float dx = e.X - s.X, dy = e.Y - s.Y;
  switch (m_panelResizeEdge) {
    case 1: {
      const float d = std::min(dx, r.Width - g);
      r.X += d;
      r.Width -= d;
      break;
    }
    case 2: {
      const float d = std::min(dy, r.Height - g);
      r.Y += d;
      r.Height -= d;
      break;
    }
    case 4: r.Width = std::max(r.Width + dx, g); break;
    case 8: r.Height = std::max(r.Height + dy, g); break;
    default: break;
  }
  return r;
}

void CSchematicWnd::UpdatePanelResize(CPoint now) {
  const CInstHandle module = m_guiEdit.GetEditedModule();
  const float g = m_view.GetGridSize();
  const RectF area = ResizedPanelArea(now), shown = module.GetPanelRect(g);
  if (area.X == shown.X && area.Y == shown.Y && area.Width == shown.Width && area.Height == shown.Height) return;
  module.SetPanelRect(area, g);
  RedrawAll();
}

void CSchematicWnd::EndPanelResize(CPoint at) {
  m_dragMode = DragNone;
  const CInstHandle module = m_guiEdit.GetEditedModule();
  if (module.IsEmpty()) return;
  const float g = m_view.GetGridSize();
  const RectF area = ResizedPanelArea(at), shown = module.GetPanelRect(g);
  const RectF& o = m_panelResizeOrigArea;
  // The area changed for the display: back, so that the action takes the records from before.
  if (!(shown.X == o.X && shown.Y == o.Y && shown.Width == o.Width && shown.Height == o.Height))
    module.SetPanelRect(o, g);
  if (!(area.X == o.X && area.Y == o.Y && area.Width == o.Width && area.Height == o.Height))
    ExecuteAction(new CActionResizeGuiClientArea(&m_view, module, o, area));
  RedrawAll();
}

// --- Band over the items --------------------------------------------------------------------------

void CSchematicWnd::StartGuiBand(CPoint client) {
  if (!(CurrentKeyFlags() & MK_SHIFT)) m_guiEdit.ClearSelection();
  m_dragMode = DragGuiBand;
  m_guiBandStart = client;
  m_guiSelectionBeforeBand = m_guiEdit.GetSelection();
  m_guiBand = RectF(ToSchematic(client), Gdiplus::SizeF());
  RedrawSelectionArea();
}

// From the selection before the band: rightwards the items wholly inside are added, leftwards
// those touching it; with Shift each is toggled instead.
void CSchematicWnd::SelectGuiBand() {
  const float g = m_view.GetGridSize();
  const bool shift = (CurrentKeyFlags() & MK_SHIFT) != 0;
  m_guiEdit.SetSelection(m_guiSelectionBeforeBand);
  if (m_guiBand.Width >= 0)
    m_guiEdit.SelectInRect(m_guiBand, g, shift);
  else
    m_guiEdit.SelectTouchingRect(m_guiBand, g, shift);
}

void CSchematicWnd::UpdateGuiBand(CPoint now) {
  const float g = m_view.GetGridSize();
  RectF dirty;
  bool any = false;
  PgGrow(dirty, any, PgBandArea(m_guiBandStart, m_mousePos == now ? m_prevMousePos : m_mousePos));
  PgGrow(dirty, any, m_view.SchematicRectToClient(m_guiEdit.DirtyRect(g)));
  const PointF a = ToSchematic(m_guiBandStart), b = ToSchematic(now);
  m_guiBand = RectF(a.X, a.Y, b.X - a.X, b.Y - a.Y);
  SelectGuiBand();
  PgGrow(dirty, any, PgBandArea(m_guiBandStart, now));
  PgGrow(dirty, any, m_view.SchematicRectToClient(m_guiEdit.DirtyRect(g)));
  if (any) RedrawGuiArea(dirty);
}

// A band that never grew is a click: the item under it becomes the selection (Shift toggles it).
void CSchematicWnd::EndGuiBand() {
  if (m_guiBand.Width == 0 && m_guiBand.Height == 0) {
    const bool shift = (CurrentKeyFlags() & MK_SHIFT) != 0;
    m_guiEdit.SetSelection(m_guiSelectionBeforeBand);
    m_guiEdit.ClickSelectWithKeys(PointF(m_guiBand.X, m_guiBand.Y), m_view.GetGridSize(), shift, false);
  } else {
    SelectGuiBand();
  }
  m_guiSelectionBeforeBand.clear();
  m_guiBand = RectF();
  m_dragMode = DragNone;
}

void CSchematicWnd::DrawGuiBand(Gdiplus::Graphics* g) {
  if (!g || m_dragMode != DragGuiBand) return;
  CGraphicsQualityScope quality(g, false);
  const float gs = m_view.GetGridSize();
  const bool rightwards = m_guiBand.Width >= 0;
  Gdiplus::Pen pen(GetSchematicThemeValue(rightwards ? kPgColorBandSharp : kPgColorBandUnsharp).m_argb, 1.3f);
  const float sharp[] = {0.5f * gs, 0.25f * gs};
  const float unsharp[] = {gs / 3, gs / 6, gs / 3, gs / 2};
  if (gs > 0) {
    if (rightwards)
      pen.SetDashPattern(sharp, 2);
    else
      pen.SetDashPattern(unsharp, 4);
  }
  g->DrawRectangle(&pen, NormalizeRectF(m_view.SchematicRectToClient(m_guiBand)));
}

// --- Toggles ------------------------------------------------------------------------------------------

void CSchematicWnd::ToggleGuiItemEdge(int side) {
  m_dragMode = DragGuiToggleEdge;
  if (m_guiEdit.GetSelection().empty()) return;
  const SGuiItemRef item = m_guiEdit.GetSelection().front();
  ExecuteAction(new CActionToggleGuiItemEdgeAlignement(&m_view, item, side, !item.GetEdgeAlignment(side)));
  RedrawSelectionArea();
}

void CSchematicWnd::ToggleMeasurementUnits() {
  m_dragMode = DragGuiToggleUnits;
  CAppSettings& settings = CAppSettings::Instance();
  settings.m_showMeasurementsInPixels = !settings.m_showMeasurementsInPixels;
  RedrawSelectionArea();
}

// --- Arrow keys -----------------------------------------------------------------------------------

// A grid unit, an eighth of one with Ctrl, or with Shift alone to the next whole unit: left and up
// round the place up, right and down cut it off toward zero, as one action.
void CSchematicWnd::NudgeGuiSelection(UINT key) {
  if (m_guiEdit.GetSelection().empty()) return;
  if (m_toolTip) m_toolTip->Hide();
  int direction = 0;
  if (key == VK_LEFT) direction = 1;
  if (key == VK_UP) direction = 2;
  if (key == VK_RIGHT) direction = 4;
  if (key == VK_DOWN) direction = 8;
  if (!direction) return;
  const float g = m_view.GetGridSize();
  const UINT keys = CurrentKeyFlags();
  const bool ctrl = (keys & MK_CONTROL) != 0;
  const PointF d = m_guiEdit.ArrowStep(direction, ctrl, (keys & MK_SHIFT) && !ctrl, g);
  if (d.X == 0 && d.Y == 0) return;
  // Painting waits while the action runs; the area is repainted once after it.
  const bool redrawAfter = m_redrawAfterAction;
  m_redrawAfterAction = true;
  RectF dirty;
  bool any = false;
  PgGrow(dirty, any, m_view.SchematicRectToClient(m_guiEdit.DirtyRect(g)));
  ExecuteAction(new CActionOffsetGuiSelection(&m_view, m_guiEdit.GetSelection(), d));
  PgGrow(dirty, any, m_view.SchematicRectToClient(m_guiEdit.DirtyRect(g)));
  m_redrawAfterAction = redrawAfter;
  if (any) RedrawGuiArea(dirty);
}
