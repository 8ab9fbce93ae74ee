// The schematic window's gestures that the left button starts: moving the selection (kept within
// the module's extent, recorded as one offset at the release), nudging it with the arrow keys,
// dragging a link out of a connector or a bend point, and the dispatch of every gesture's step.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "editor/undo/ComponentActions.h"
#include "editor/undo/LinkActions.h"
#include "editor/window/DragImage.h"
#include "editor/window/SchematicWnd.h"
#include "engine/component/ConnectorBase.h"
#include "engine/component/Link.h"
#include "engine/core/RunMode.h"
#include "engine/synth/Synth.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

constexpr float kExtentUnits = 1024.0f;
// The largest drag picture of moved modules (64 MiB of 32-bit pixels).
constexpr int64_t kMaxDragPicturePixels = 4096 * 4096;

}  // namespace

void CSchematicWnd::AdvanceGesture(CPoint last, CPoint now) {
  switch (m_dragMode) {
    case DragPan:
      PanTo(now);
      break;
    case DragMove:
      UpdateMove(last, now);
      break;
    case DragLink:
      UpdateLinkDrag(now);
      break;
    case DragBendPoint:
      UpdateBendPointDrag(now);
      break;
    case DragBand:
      UpdateBand(now);
      break;
    case DragResize:
      ResizeStep(last, now);
      break;
    default:
      if (IsPanelGesture()) UpdateGuiGesture(now, last);
      break;
  }
}

// --- Moving -----------------------------------------------------------------------------------------

void CSchematicWnd::StartMove(CPoint point) {
  if (!IsEditorRunMode() || m_draggedHandles.empty()) return;
  m_windowBufferStale = false;
  if (m_windowBuffer.GetWidth() > 0 && m_windowBuffer.GetHeight() > 0) RenderWindowBuffer();
  m_dragMode = DragMove;
  const PointF snapped = m_view.ClientToSchematic(
      SnapClientPoint(PointF(static_cast<float>(point.x), static_cast<float>(point.y)), true));
  const RectF b = m_view.GetSelectionBounds(false, true, false);
  m_dragGrabOffset = PointF(snapped.X - b.X, snapped.Y - b.Y);
  m_moveStartBounds = b;
  for (const CInstHandle& h : m_draggedHandles) h.MarkDragged();
  m_dragReturned = false;
  m_moveShown = PointF();
}

// The mouse point corrected so that the moved selection's bounds stay within the extent. A
// selection that started beyond an edge (its label or pins reach past it) may stay there: the
// limit stops it from going further out, never pushes it in by itself.
PointF CSchematicWnd::LimitMovePoint(const PointF& point) const {
  const float g = m_view.GetGridSize();
  const RectF b = m_view.GetSelectionBounds(false, true, false);
  PointF s;
  m_view.GetScroll(s);
  const PointF d(point.X - m_dragGrabOffset.X + s.X, point.Y - m_dragGrabOffset.Y + s.Y);
  const float extent = kExtentUnits * g;
  // Where the press put the bounds' origin (the grab offset is of the snapped press point).
  const PointF start(static_cast<float>(m_dragLastPos.x) - m_dragGrabOffset.X + s.X,
                     static_cast<float>(m_dragLastPos.y) - m_dragGrabOffset.Y + s.Y);
  const float lowX = std::min(0.0f, start.X), lowY = std::min(0.0f, start.Y);
  const float highX = std::max(extent - b.Width, start.X), highY = std::max(extent - b.Height, start.Y);
  PointF r = point;
  if (d.X < lowX) r.X -= d.X - lowX;
  if (d.Y < lowY) r.Y -= d.Y - lowY;
  if (d.X > highX) r.X -= d.X - highX;
  if (d.Y > highY) r.Y -= d.Y - highY;
  return r;
}

// Components sit on whole grid units: the selection is shown moved by the whole units nearest to
// the pointer's way from the press, so that steps back and forth never drift.
Gdiplus::PointF CSchematicWnd::MoveUnits(CPoint point) const {
  // A pointer back at the press moves nothing, wherever the selection lies.
  if (point == m_dragLastPos) return PointF();
  const float g = m_view.GetGridSize();
  const PointF limited = LimitMovePoint(PointF(static_cast<float>(point.x), static_cast<float>(point.y)));
  PointF units(std::round((limited.X - static_cast<float>(m_dragLastPos.x)) / g),
               std::round((limited.Y - static_cast<float>(m_dragLastPos.y)) / g));
  const RectF& b = m_moveStartBounds;
  const float extent = kExtentUnits * g;
  // Whole units may not reach past an edge either; one already past it is not pulled back.
  units.X = std::min(std::max(units.X, std::min(std::ceil(-b.X / g), 0.0f)),
                     std::max(std::floor((extent - b.X - b.Width) / g), 0.0f));
  units.Y = std::min(std::max(units.Y, std::min(std::ceil(-b.Y / g), 0.0f)),
                     std::max(std::floor((extent - b.Y - b.Height) / g), 0.0f));
  return units;
}

void CSchematicWnd::UpdateMove(CPoint last, CPoint now) {
  // Over the toolbox's items a selection holding a module waits at its start while its picture
  // follows the pointer: released there, the modules go into the toolbox.
  if (!m_dropFromOutside && IsOverToolboxItems(now) && m_view.SelectionHasModule()) {
    ReturnSelectionToStart();
    ShowMoveDragImage(now);
    return;
  }
  if (m_pDragImage) m_pDragImage->Show(false);
  if (last == now) return;
  const float g = m_view.GetGridSize();
  const RectF before = GetContentWindowRect(true);
  const PointF previous = m_moveShown;
  m_moveShown = MoveUnits(now);
  m_view.MoveHandlesBy(m_view.GetSelection(), PointF((m_moveShown.X - previous.X) * g, (m_moveShown.Y - previous.Y) * g));
  m_dragReturned = false;
  EraseAutoLinkCandidates();
  if (m_draggedHandles.size() == 1 && !(m_moveShown.X == previous.X && m_moveShown.Y == previous.Y))
    UpdateAutoLinkCandidates();
  RectF after = GetContentWindowRect(true);
  RectF::Union(after, after, before);
  const int left = static_cast<int>(std::floor(after.X)), top = static_cast<int>(std::floor(after.Y));
  RedrawRect(left, top, static_cast<int>(std::ceil(after.X + after.Width)) - left,
             static_cast<int>(std::ceil(after.Y + after.Height)) - top);
  RedrawAutoLinkCandidates();
}

void CSchematicWnd::ReturnSelectionToStart() {
  if (m_dragReturned) return;
  const float g = m_view.GetGridSize();
  m_view.MoveHandlesBy(m_view.GetSelection(), PointF(-m_moveShown.X * g, -m_moveShown.Y * g));
  m_moveShown = PointF();
  m_dragReturned = true;
  RedrawAll();
}

void CSchematicWnd::ShowMoveDragImage(CPoint client) {
  if (!m_pDragImage) {
    const bool anyModule =
        std::any_of(m_draggedHandles.begin(), m_draggedHandles.end(), [](const CInstHandle& h) { return h.IsModule(); });
    if (!anyModule) return;
    // The moved modules at the current grid size on a transparent ground one grid unit larger
    // than the selection with its labels and the links among it (links to components left behind
    // could stretch it over the whole schematic).
    const float g = m_view.GetGridSize();
    const RectF b = m_view.GetSelectionBounds(true, true, false);
    const int64_t width = static_cast<int64_t>(std::ceil(b.Width + g)), height = static_cast<int64_t>(std::ceil(b.Height + g));
    // A selection spread over a large zoomed schematic would make a huge picture: none then.
    if (width <= 0 || height <= 0 || width * height > kMaxDragPicturePixels) return;
    auto picture = std::make_unique<Gdiplus::Bitmap>(static_cast<int>(width), static_cast<int>(height),
                                                     Gdiplus::PixelFormat32bppARGB);
    {
      Gdiplus::Graphics graphics(picture.get());
      graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
      for (const CInstHandle& h : m_draggedHandles)
        if (h.IsModule()) h.PaintAt(&graphics, g, PointF(b.X, b.Y));
    }
    // The grab point in the picture: the snapped press point, which the grab offset gives from the
    // selection's bounds with labels (the selection is back at its start).
    const RectF labels = m_view.GetSelectionBounds(false, true, false);
    const CPoint hotSpot(static_cast<int>(std::lround(m_dragGrabOffset.X + labels.X - b.X)),
                         static_cast<int>(std::lround(m_dragGrabOffset.Y + labels.Y - b.Y)));
    m_dragPicture = std::move(picture);
    m_pDragImage = std::make_unique<CDragImage>(m_dragPicture.get());
    m_pDragImage->BeginDrag(GetWindow(), hotSpot, client);
  }
  m_pDragImage->DragMove(client);
  m_pDragImage->Show(true);
}

// The release of a move: the whole grid units of the limited release point from the press,
// recorded as one offset. True when something changed.
bool CSchematicWnd::EndMove(CPoint release) {
  const float g = m_view.GetGridSize();
  const PointF shown = m_moveShown;
  // Released over the toolbox's items: the selected modules go into the toolbox, nothing moves.
  const bool toToolbox = IsOverToolboxItems(release) && m_view.SelectionHasModule();
  const PointF units = toToolbox ? PointF() : MoveUnits(release);
  const PointF offset(units.X * g, units.Y * g);
  m_moveShown = PointF();
  if (IsEditorRunMode()) {
    // The drag moved the selection on screen only: back, then once more as an undoable step.
    m_view.MoveHandlesBy(m_view.GetSelection(), PointF(-shown.X * g, -shown.Y * g));
    if (offset.X != 0.0f || offset.Y != 0.0f) ExecuteAction(new CActionOffsetSelected(&m_view, units.X, units.Y));
    // The automatic links made during the drag come after the move: each is taken back and made
    // again through the undo stack by a fresh copy (an action is done once, then only redone).
    std::vector<CAction*> deferred;
    deferred.swap(m_deferredLinkActions);
    for (CAction* action : deferred) {
      action->Undo();
      action->SetDone(false);
      CAction* again = action->CloneFor(action->GetModule(), action->GetModule());
      delete action;
      ExecuteAction(again);
    }
  }
  // The drag picture goes with the move.
  m_pDragImage.reset();
  m_dragPicture.reset();
  for (const CInstHandle& h : m_draggedHandles) h.ClearDragMark();
  m_draggedHandles.clear();
  m_dragMode = DragNone;
  if (toToolbox) return AddSelectionToToolbox() || shown.X != 0.0f || shown.Y != 0.0f;
  return offset.X != 0.0f || offset.Y != 0.0f;
}

// One grid step for an arrow key; the view scrolls when the selection leaves the client area, and
// a step past either edge of the extent is dropped.
void CSchematicWnd::NudgeSelection(UINT key) {
  if (m_view.GetSelection().empty()) return;
  m_quickRedrawOff = true;
  const float g = m_view.GetGridSize();
  PointF step;
  if (key == VK_LEFT) step.X = -g;
  if (key == VK_UP) step.Y = -g;
  if (key == VK_RIGHT) step.X = g;
  if (key == VK_DOWN) step.Y = g;
  const RectF b = m_view.GetSelectionBounds(false, true, false);
  const RectF c = m_view.SchematicRectToClient(b);
  const RectF client = GetClientRectF();
  PointF s;
  m_view.GetScroll(s);
  PointF scroll = s;
  const float t = 1.5f * g, extent = kExtentUnits * g;
  if (c.X < 0) scroll.X = std::max(s.X - t, 0.0f);
  if (b.X + step.X < 0) step.X = 0;
  if (c.X + c.Width > client.X + client.Width) scroll.X = std::max(s.X + t, 0.0f);
  if (extent < b.X + b.Width + step.X) step.X = 0;
  if (c.Y < 0) scroll.Y = std::max(s.Y - t, 0.0f);
  if (b.Y + step.Y < 0) step.Y = 0;
  if (c.Y + c.Height > client.Y + client.Height) scroll.Y = std::max(s.Y + t, 0.0f);
  if (extent < b.Y + b.Height + step.Y) step.Y = 0;
  const bool scrolled = scroll.X != s.X || scroll.Y != s.Y;
  if (scrolled) {
    m_dragLastPos.x -= static_cast<int>(std::lround(scroll.X - s.X));
    m_dragLastPos.y -= static_cast<int>(std::lround(scroll.Y - s.Y));
    m_view.SetScroll(scroll.X, scroll.Y, true);
  }
  const bool stepped = step.X != 0 || step.Y != 0;
  if (stepped) ExecuteAction(new CActionOffsetSelected(&m_view, step.X / g, step.Y / g));
  if (stepped || scrolled) RedrawAll();
  m_quickRedrawOff = false;
}

// --- Links ------------------------------------------------------------------------------------------

void CSchematicWnd::StartLinkDrag(const CInstHandle& h, int pin, const PointF& startPx, CPoint mouse) {
  if (!IsEditorRunMode()) return;
  if (m_windowBufferStale) {
    RenderWindowBuffer();
    m_windowBufferStale = false;
  }
  m_linkSource = h;
  m_linkSourcePin = pin;
  m_pPickedLink = nullptr;
  m_linkDragStartPx = startPx;
  m_linkDragStart = m_linkDragEnd = PointF(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
  m_linkDropValid = true;
  m_dragMode = DragLink;
}

// The input's last link is picked up: the drag starts at its source end.
void CSchematicWnd::PickUpLink(const CInstHandle& h, int input, CPoint mouse) {
  CConnectorBase* c = h.GetConnector(input);
  if (!c || !c->HasLinks()) return;
  CLink* link = c->GetLinks().back();
  const CLinkHandle lh(link);
  const float g = m_view.GetGridSize();
  StartLinkDrag(lh.GetSourceOwner(), lh.GetSourcePinIndex(),
                m_view.SchematicToClient(lh.GetSourceOwner().GetPinPosition(lh.GetSourcePinIndex(), g)), mouse);
  m_pPickedLink = link;
}

void CSchematicWnd::UpdateLinkDrag(CPoint now) {
  const PointF end(static_cast<float>(now.x), static_cast<float>(now.y));
  const PointF previous = m_linkDragEnd;
  const float g = m_view.GetGridSize();
  RectF before(std::min(m_linkDragStartPx.X, previous.X) - g, std::min(m_linkDragStartPx.Y, previous.Y) - g,
               std::fabs(previous.X - m_linkDragStartPx.X) + 2 * g, std::fabs(previous.Y - m_linkDragStartPx.Y) + 2 * g);
  m_linkDragEnd = end;
  RectF after(std::min(m_linkDragStartPx.X, end.X) - g, std::min(m_linkDragStartPx.Y, end.Y) - g,
              std::fabs(end.X - m_linkDragStartPx.X) + 2 * g, std::fabs(end.Y - m_linkDragStartPx.Y) + 2 * g);
  RectF::Union(after, after, before);
  // The link-drop preview's picture where it was and where it goes.
  if (m_pLinkDragImage) {
    RectF::Union(after, after, LinkDropPreviewRect(previous));
    RectF::Union(after, after, LinkDropPreviewRect(end));
  }
  const int left = static_cast<int>(std::floor(after.X)), top = static_cast<int>(std::floor(after.Y));
  RedrawRect(left, top, static_cast<int>(std::ceil(after.X + after.Width)) - left,
             static_cast<int>(std::ceil(after.Y + after.Height)) - top);
}

// The release of a link drag: onto an input that accepts it, the link is made (a picked-up link
// moves there); a picked-up link dropped on nothing is deleted.
void CSchematicWnd::EndLinkDrag(CPoint at) {
  m_dragMode = DragNone;
  EndConnectorHover();
  const PointF p = ToSchematic(at);
  const float g = m_view.GetGridSize();
  CInstHandle target;
  int pin = -1;
  const bool onConnector = m_view.HitTestConnector(p, target, pin) && pin >= 0;
  const bool onPin = onConnector && pin < target.GetInputCount();
  CLink* picked = m_pPickedLink;
  m_pPickedLink = nullptr;
  // An output takes no link end: the drop is refused.
  if (onConnector && !onPin) return;
  // Ctrl on empty space: the component that suits the dragged connector's type takes the end.
  if (!onConnector && (CurrentKeyFlags() & MK_CONTROL)) {
    const int startPin = picked ? CLinkHandle(picked).GetTargetIndex() : m_linkSourcePin;
    const CInstHandle startOwner = picked ? CLinkHandle(picked).GetTargetOwner() : m_linkSource;
    const CInstHandle made = CreateComponentForPin(p, startOwner.GetPinDataType(startPin),
                                                   startOwner.GetPinDescription(startPin));
    if (!made.IsEmpty() && made.GetInputCount() > 0) {
      target = made;
      pin = 0;
    }
  }
  const bool endsOnInput = !target.IsEmpty() && pin >= 0 && pin < target.GetInputCount();
  if (picked) {
    const CLinkHandle lh(picked);
    const CInstHandle oldTarget = lh.GetTargetOwner();
    const int oldInput = lh.GetTargetIndex();
    // Back on its own input: the link goes to the end of the input's order.
    if (endsOnInput && target == oldTarget && pin == oldInput) {
      ExecuteAction(new CActionMoveLinkPos(&m_view, oldTarget, oldInput, -1, 0));
      return;
    }
    if (!endsOnInput) {
      ExecuteAction(new CActionDeleteLink(&m_view, lh.GetSourceOwner(), lh.GetSourcePinIndex(), oldTarget, oldInput));
      return;
    }
    // Onto an input its source feeds already: refused, the link stays where it was.
    if (m_view.CanLinkConnectors(m_linkSource, m_linkSourcePin, target, pin) &&
        !CSchematicView::LinkExists(m_linkSource, m_linkSourcePin, target, pin))
      ExecuteAction(new CActionMoveLink(&m_view, oldTarget, oldInput, target, pin));
    return;
  }
  (void)g;
  if (endsOnInput && !CSchematicView::LinkExists(m_linkSource, m_linkSourcePin, target, pin) &&
      m_view.CanLinkConnectors(m_linkSource, m_linkSourcePin, target, pin))
    ExecuteAction(new CActionCreateNewLink(&m_view, m_linkSource, m_linkSourcePin, target, pin, false, false));
}

void CSchematicWnd::StartBendPointDrag(CLink* link, CPoint at) {
  if (!IsEditorRunMode() || !link) return;
  const float g = m_view.GetGridSize();
  const CLinkHandle lh(link);
  if (m_windowBufferStale) {
    RenderWindowBuffer();
    m_windowBufferStale = false;
  }
  m_view.ClearSelection(true);
  m_view.ClearFollowState();
  m_pEditedLink = link;
  m_editedLinkOldPoints = lh.GetScaledBendPoints(g);
  m_editedPointIndex = lh.HitBendPoint(ToSchematic(at), g, nullptr);
  // A press between bend points inserts one there, kept in the client area and the extent.
  if (m_editedPointIndex < 0)
    m_editedPointIndex = lh.InsertPointAt(
        m_view.ClientToSchematic(SnapClientPoint(PointF(static_cast<float>(at.x), static_cast<float>(at.y)), false)), g);
  m_dragMode = DragBendPoint;
  RedrawAll();
}

void CSchematicWnd::UpdateBendPointDrag(CPoint now) {
  if (!m_pEditedLink || m_editedPointIndex < 0) return;
  const PointF p = m_view.ClientToSchematic(SnapClientPoint(PointF(static_cast<float>(now.x), static_cast<float>(now.y)), false));
  CLinkHandle(m_pEditedLink).SetPoint(m_editedPointIndex, p, m_view.GetGridSize());
  RedrawAll();
}

// The bend points as they stand become one undoable change from those before the drag.
void CSchematicWnd::EndBendPointDrag() {
  m_dragMode = DragNone;
  CLink* link = m_pEditedLink;
  m_pEditedLink = nullptr;
  m_editedPointIndex = -1;
  if (!link) return;
  const CLinkHandle lh(link);
  const float g = m_view.GetGridSize();
  std::vector<PointF> now = lh.GetScaledBendPoints(g);
  std::vector<PointF> before;
  before.swap(m_editedLinkOldPoints);
  bool same = now.size() == before.size();
  for (size_t i = 0; same && i < now.size(); ++i) same = now[i].X == before[i].X && now[i].Y == before[i].Y;
  if (same) return;
  lh.SetPoints(before, g);
  ExecuteAction(new CActionChangeLinkPoints(&m_view, link, before, now));
}
