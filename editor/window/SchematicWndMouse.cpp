// The schematic window's mouse: the move dispatch, the left button's press, release and
// double-click decisions, the middle button and the wheel. Outside the editing application only
// the components' own GUI hears the mouse: a module's GUI the press, the release and the wheel.
#include <algorithm>
#include <cmath>

#include "editor/undo/LinkActions.h"
#include "editor/view/SchematicFocusGrab.h"
#include "editor/window/EngineLock.h"
#include "editor/window/SchematicWnd.h"
#include "engine/component/ConnectorBase.h"
#include "engine/core/RunMode.h"
#include "engine/synth/Synth.h"
#include "theme/controls/ToolTip.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// Turns mouse messages into work for components, links and the view. A press picks a gesture or a
// captured component, the following moves go to that capture or through AdvanceGesture, and the
// release ends whichever is active. The handlers agree on who owns the pointer through m_dragMode,
// m_captureHandle, m_hoverHandle and m_hoverActionIndex, and the order of the tests in a handler
// sets the priority between them. Moves and releases run under the engine lock.
constexpr float kMaxGridSize = 200.0f;
constexpr float kWheelZoomFactor = 1.2f;
constexpr float kWheelScrollUnits = 2.0f;


bool HasChildWindows(const Window* window) {
  for (const Window* child : window->GetChildren())
    if (child->IsShown()) return true;
  return false;
}

}  // namespace

// Stands in for a mouse message's flags when a move is made up by RefreshHover. It carries Ctrl
// and Shift, not the mouse buttons.
UINT CSchematicWnd::CurrentKeyFlags() const {
  const WindowSystem& system = WindowSystem::Instance();
  return (system.IsKeyDown(VK_CONTROL) ? MK_CONTROL : 0u) | (system.IsKeyDown(VK_SHIFT) ? MK_SHIFT : 0u);
}

PointF CSchematicWnd::ToSchematic(CPoint client) const {
  return m_view.ClientToSchematic(PointF(static_cast<float>(client.x), static_cast<float>(client.y)));
}

// Rounding is done in schematic space, so the grid lines hold at any scroll position. At a grid
// size of 20, X 47 becomes 2.35 cells, rounds to 2 and gives 40.
PointF CSchematicWnd::SnapClientPoint(const PointF& client, bool snap) {
  const float g = m_view.GetGridSize();
  PointF p = m_view.ClientToSchematic(client);
  if (snap && g > 0.0f) p = PointF(std::round(p.X / g) * g, std::round(p.Y / g) * g);
  p = m_view.SchematicToClient(p);
  const PointF corner = m_view.SchematicToClient(PointF(1024.0f * g, 1024.0f * g));
  const RectF c = GetClientRectF();
  // The upper limit is the nearer of the window's edge and the schematic's corner at 1024 cells.
  // It is applied last, so it wins over the zero limit.
  p.X = std::min({std::max(p.X, 0.0f), corner.X, c.X + c.Width});
  p.Y = std::min({std::max(p.Y, 0.0f), corner.Y, c.Y + c.Height});
  return p;
}

// For use after the view has moved under a pointer that stood still. It passes false for
// skipRepeat, since an unchanged position now lies over different content.
void CSchematicWnd::RefreshHover() {
  if (!Window::IsWindow(m_hWnd)) return;
  const CPoint at = m_hWnd->ScreenToClient(WindowSystem::Instance().GetCursorPos());
  OnMouseMoveDispatch(CurrentKeyFlags(), at.x, at.y, false);
}

// --- Moves --------------------------------------------------------------------------------------

void CSchematicWnd::OnMouseMoveDispatch(UINT keyFlags, int x, int y, bool skipRepeat) {
  if (skipRepeat && m_lastDispatchPos == CPoint(x, y)) return;
  // Recorded before the window tests, so a move dropped below still counts as the last one seen
  // when a later call skips repeats.
  m_lastDispatchPos = CPoint(x, y);
  if (!Window::IsWindow(m_hWnd) || HasChildWindows(m_hWnd)) return;
  CEngineLock lock(m_view.GetEngine());
  // One tracking request serves until OnMouseLeave clears the flag, which spares a request with
  // each move.
  if (!m_trackingLeave) {
    WindowSystem::Instance().TrackMouseLeave(m_hWnd);
    m_trackingLeave = true;
  }
  m_prevMousePos = m_mousePos;
  m_mousePos = CPoint(x, y);
  const PointF p = ToSchematic(m_mousePos);
  const float g = m_view.GetGridSize();
  // The component hovered so far hears the move first, even when the pointer has just left it, so
  // it can drop its own hover state. A captured component gets its moves through SendDragMove
  // instead.
  if (!m_hoverHandle.IsEmpty() && m_captureHandle.IsEmpty()) m_hoverHandle.SendMove(p, g);
  CInstHandle hit;
  // While components are being moved the hit test is skipped and the hover is emptied, so nothing
  // under the dragged selection reacts.
  if (m_dragMode != DragMove && m_view.HitTestComponent(p, hit)) {
    // Outside the editor only modules hear the pointer pass.
    if (!(hit == m_hoverHandle) && (IsEditorRunMode() || hit.IsModule())) {
      hit.SendMove(p, g);
      m_hoverHandle = hit;
    }
  } else {
    m_hoverHandle = CInstHandle();
  }
  // A capture takes the whole move: no gesture advances and no hover feedback is updated until the
  // button is released.
  if (!m_captureHandle.IsEmpty()) {
    if (m_toolTip) m_toolTip->Hide();
    m_captureHandle.SendDragMove(p, g);
    return;
  }
  // In the editor, the mouse passing over the window with no button held takes the keyboard focus
  // back from the toolbox, while the focus grab is on (the exports turn it off while they write).
  if (IsEditorRunMode() && IsSchematicFocusGrabOn() && m_dragMode == DragNone && !m_pressPending && ToolboxHasFocus())
    WindowSystem::Instance().SetFocus(m_hWnd);
  // Needs both positions, so m_prevMousePos has to be taken from m_mousePos before that is
  // overwritten above.
  AdvanceGesture(m_prevMousePos, m_mousePos);
  // Feedback: the hover trackers (the editor's own only in the editor: action bar, connector
  // readout, link hover, rename), then the link-drop preview and cursor, hint and tooltip.
  ForwardGuiHover(keyFlags, m_mousePos);
  if (IsEditorRunMode()) {
    UpdateActionBarHover(keyFlags, m_mousePos);
    UpdateConnectorHover(keyFlags, m_mousePos);
    UpdateLinkHover(m_mousePos);
    UpdateRenameHover(keyFlags, m_mousePos);
  }
  UpdateLinkDropPreview();
  UpdatePointerFeedback(m_mousePos);
}

void CSchematicWnd::OnMouseLeave() {
  if (m_popupMenuOpen || !Window::IsWindow(m_hWnd)) return;
  const CPoint at = m_hWnd->ScreenToClient(WindowSystem::Instance().GetCursorPos());
  // The last move is sent while m_trackingLeave is still set, so it cannot ask for tracking again.
  // Clearing the flag afterwards lets the next real move start tracking afresh.
  OnMouseMoveDispatch(0, at.x, at.y, true);
  m_trackingLeave = false;
}

// --- Middle button and wheel ------------------------------------------------------------------------

void CSchematicWnd::OnMButtonDown() {
  if (IsEditorRunMode()) ResetZoomCommand();
}

bool CSchematicWnd::OnMouseWheel(UINT keyFlags, int delta, CPoint screen) {
  if (!Window::IsWindow(m_hWnd) || HasChildWindows(m_hWnd)) return false;
  if (!m_hWnd->GetClientRect().PtInRect(m_hWnd->ScreenToClient(screen))) return false;
  // The drag modes are compared as a range, so their order in the enum matters. A view that
  // scrolled or zoomed in the middle of these gestures would shift the ground under their stored
  // positions.
  if (m_dragMode >= DragPan && m_dragMode <= DragResize) return false;
  const CPoint client = m_hWnd->ScreenToClient(screen);
  // The cast to 16 bits restores the sign if delta arrives as an unsigned word: 65416 becomes
  // -120, which is -1 notch. A plain 120 is 1 notch.
  const float notches = static_cast<float>(static_cast<int16_t>(delta)) / 120.0f;
  if (!m_captureHandle.IsEmpty() || !m_hoverHandle.IsEmpty()) {
    const PointF p = ToSchematic(client);
    const float g = m_view.GetGridSize();
    // The captured component takes the wheel whatever it does with it. A merely hovered one can
    // decline by returning false, and the wheel then scrolls or zooms the view.
    if (!m_captureHandle.IsEmpty()) {
      m_captureHandle.SendCapturedWheel(notches, p, g);
      return false;
    }
    if (m_hoverHandle.SendWheel(notches, p, g)) return false;
  }
  if (!IsEditorRunMode() || !m_view.GetEngine()) return false;
  PointF s;
  m_view.GetScroll(s);
  if (keyFlags & MK_CONTROL) {
    const float old = m_view.GetGridSize();
    // Rounding away from the old size makes each notch change it by at least one: 16 grows to 19.2
    // and so 20, and 2 shrinks to 1.67 and so 1. The next line keeps the result from 1 to 200.
    float n = notches > 0 ? std::ceil(old * kWheelZoomFactor) : std::floor(old / kWheelZoomFactor);
    n = std::max(1.0f, std::min(n, kMaxGridSize));
    // Reached at the limits: 200 zoomed in is clamped back to 200. Nothing has changed, so neither
    // a redraw nor a hover refresh is needed.
    if (n == old) return true;
    const RectF c = GetClientRectF();
    const float cx = c.X + c.Width / 2, cy = c.Y + c.Height / 2;
    // The schematic point under the pointer comes to the window's centre.
    const PointF scroll(std::max(0.0f, std::round((s.X + static_cast<float>(client.x)) * n / old) - cx),
                        std::max(0.0f, std::round((s.Y + static_cast<float>(client.y)) * n / old) - cy));
    // These hovers belong to the old view. They are cleared before RedrawAll, which would draw
    // them, and RefreshHover looks for them again at the end.
    m_connectorHover = false;
    m_linkHovered = false;
    m_view.ZoomAt(scroll, n);
  } else {
    // The sign is turned so that rolling the wheel forward lowers the scroll position: one notch
    // gives -2 units, upwards or, with Shift, to the left.
    const float units = -notches * kWheelScrollUnits;
    m_view.SetScrollFrom(s, (keyFlags & MK_SHIFT) ? PointF(units, 0.0f) : PointF(0.0f, units));
  }
  RedrawAll();
  RefreshHover();
  return false;
}

// --- Left button -------------------------------------------------------------------------------------

// The link under a schematic point: the hovered one first, then every link of the shown module.
CLink* CSchematicWnd::FindLinkAt(const PointF& p) const {
  const float g = m_view.GetGridSize();
  // The remembered link may no longer be among the shown ones, so IsShownLink is asked before the
  // link is hit-tested.
  if (m_linkHovered && IsShownLink(m_linkHoverState.link) && CLinkHandle(m_linkHoverState.link).HitTestInCurrentModule(p, g))
    return m_linkHoverState.link;
  for (CLink* link : m_view.GetShownModuleLinks())
    if (CLinkHandle(link).HitTestInCurrentModule(p, g)) return link;
  return nullptr;
}

// A press on a link in the editor: Ctrl deletes it, Shift takes its bend points away, else (or
// both) a bend point is dragged.
void CSchematicWnd::PressOnLink(UINT keyFlags, CLink* link, CPoint client) {
  const bool ctrl = (keyFlags & MK_CONTROL) != 0, shift = (keyFlags & MK_SHIFT) != 0;
  const CLinkHandle h(link);
  // The link pressed is the hovered one, so the hover's delete and bend-point commands act on it.
  if ((ctrl || shift) && !(ctrl && shift)) m_linkHoverState.link = link;
  if (ctrl && !shift) {
    if (DeleteHoveredLink()) RedrawAll();
  } else if (shift && !ctrl) {
    RunLinkCommand(17017);
  } else {
    StartBendPointDrag(link, client);
  }
}

void CSchematicWnd::OnLButtonDown(UINT keyFlags, CPoint point) {
  if (!Window::IsWindow(m_hWnd)) return;
  WindowSystem& system = WindowSystem::Instance();
  // A double-click message comes without a press of its own before it, so the flag set by a
  // release on the action bar survives until then, while any ordinary press drops it.
  m_ignoreNextDoubleClick = false;
  // Taking the focus may bring a paint. The flag makes PaintDeferred let it through even if this
  // press starts a gesture.
  if (system.GetFocus() != m_hWnd) m_forcePaint = true;
  if (m_popupMenuOpen) {
    m_popupMenuOpen = false;
    RedrawAll();
  }
  // In the plug-in the focus handler hands the focus straight back.
  system.SetFocus(m_hWnd);
  // Keeps moves and the release coming to this window when the pointer is dragged outside it.
  // OnLButtonUp gives the capture back.
  system.SetCapture(m_hWnd);
  m_pressPending = true;
  m_dragLastPos = m_mousePos = point;
  const bool editor = IsEditorRunMode();
  // The left Alt key pans (the right one, where the keyboard tells them apart, does not).
  if (editor && (system.IsKeyDown(VK_LMENU) || (system.IsKeyDown(VK_MENU) && !system.IsKeyDown(VK_RMENU)))) {
    BeginPan();
    return;
  }
  // The press only arms the button. The command runs in OnLButtonUp, and only if the pointer is
  // over an action then.
  if (m_hoverActionIndex != -1) {
    m_actionButtonArmed = true;
    return;
  }
  // A gesture already under way is not replaced by another press.
  if (m_dragMode != DragNone) return;
  const PointF p = ToSchematic(point);
  const float g = m_view.GetGridSize();
  CInstHandle h;
  if (!m_view.HitTestComponent(p, h)) {
    CLink* link = FindLinkAt(p);
    if (!link)
      BeginBand();
    else if (editor)
      PressOnLink(keyFlags, link, point);
    return;
  }
  if (editor) {
    const int pin = h.PinAt(p, g);
    const int inputs = h.GetInputCount();
    // Pins are numbered inputs first, then outputs: with 3 inputs, pin 3 is the first output.
    // PinAt gives -1 for no pin, which falls through both tests, as does an input without a link.
    if (pin >= inputs) {
      StartLinkDrag(h, pin, m_view.SchematicToClient(h.GetPinPosition(pin, g)), point);
      return;
    }
    if (pin >= 0 && h.IsConnectorLinked(pin)) {
      PickUpLink(h, pin, point);
      return;
    }
    if (OnGuiPress(h, point)) return;
    // A link crossing an unselected component takes the press. Once the component is selected it
    // keeps the press for itself, so it can be moved from under a link.
    if (!m_view.IsSelected(h)) {
      if (CLink* link = FindLinkAt(p)) {
        PressOnLink(keyFlags, link, point);
        return;
      }
    }
  }
  PressOnComponent(keyFlags, h, p, point);
}

void CSchematicWnd::PressOnComponent(UINT keyFlags, const CInstHandle& h, const PointF& p, CPoint client) {
  const bool editor = IsEditorRunMode();
  const float g = m_view.GetGridSize();
  const bool ctrl = (keyFlags & MK_CONTROL) != 0;
  const bool guiHit = h.HitTestGui(p, g) != 0;
  bool labelHit = false;
  int renamePin = -1;
  if (editor) {
    // The label's size depends on its text, so measuring it needs a Graphics. A one-pixel bitmap
    // supplies one without touching the window.
    Gdiplus::Bitmap measure(1, 1, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics text(&measure);
    // An empty label cannot be hit unless Ctrl is held, which is the way to give a name to a
    // component that has none. Connector labels below follow the same rule.
    labelHit = h.HitTestLabel(&text, p, g) && (!h.GetLabel().IsEmpty() || ctrl);
    if (!labelHit && h.HasVariableConnectors() && m_view.IsSelected(h)) {
      for (int pin = 0; pin < h.GetConnectorCount(); ++pin) {
        CConnectorBase* c = h.GetConnector(pin);
        if (m_view.GetConnectorLabelRect(h, pin).Contains(p) && c && (!c->GetName().IsEmpty() || ctrl)) {
          labelHit = true;
          renamePin = pin;
          break;
        }
      }
    }
    // Selection comes before the choice of gesture below. The resize test wants exactly one
    // selected component, so a press on the handle of an unselected one first selects it alone and
    // then resizes it.
    if (!guiHit && !labelHit) {
      if (keyFlags & MK_SHIFT) {
        m_view.SelectAt(static_cast<int>(p.X), static_cast<int>(p.Y), true);
        RedrawAll();
      } else if (!m_view.IsSelected(h)) {
        m_view.ClearSelection(true);
        m_view.SetSelected(h, true);
        RedrawAll();
      }
    }
  }
  if (!guiHit || (!editor && !h.IsModule())) {
    if (!editor) return;
    // The order is the priority where areas overlap: resize handle, label, properties button, then
    // a move. A renamePin of -1 means the component's own label.
    if (h.HitTestResizeHandle(p, g) && m_view.GetSelection().size() == 1) {
      BeginResize();
    } else if (labelHit) {
      m_renameHandle = h;
      m_renameConnectorIndex = renamePin;
      StartRename();
    } else if (h.HitTestPropertiesButton(p, g)) {
      RebuildBackBuffer();
      for (const CInstHandle& s : m_view.GetSelection())
        if (s.HasPropertiesPanel()) s.ShowPropertiesPanel();
      RedrawAll();
    } else {
      // A copy, so the set being moved stays fixed if the selection changes. OnLButtonUp empties
      // it. Links are proposed only when a single component is moved.
      m_draggedHandles = m_view.GetSelection();
      if (m_draggedHandles.size() == 1) UpdateAutoLinkCandidates();
      StartMove(client);
    }
    return;
  }
  CEngineLock lock(m_view.GetEngine());
  // The capture is set before the press is sent, so whatever the press sets off already finds the
  // component captured. An earlier capture is kept.
  if (m_captureHandle.IsEmpty()) m_captureHandle = h;
  h.SendLeftDown(p, g);
}

void CSchematicWnd::OnLButtonUp(UINT keyFlags, CPoint point) {
  (void)keyFlags;
  if (!Window::IsWindow(m_hWnd)) return;
  CSynth* engine = m_view.GetEngine();
  CEngineLock lock(engine);
  WindowSystem::Instance().ReleaseCapture();
  m_prevMousePos = m_mousePos;
  m_mousePos = point;
  const PointF p = ToSchematic(point);
  const float g = m_view.GetGridSize();
  bool redraw = true;
  if (!m_captureHandle.IsEmpty()) {
    m_captureHandle.SendCaptureEnd(p, g);
    // SendCaptureEnd can run code that empties the handle, so it is tested again before the
    // release is sent.
    if (!m_captureHandle.IsEmpty()) m_captureHandle.SendLeftUp(p, g);
    m_captureHandle = CInstHandle();
    m_hoverRefresh = true;
    if (engine) engine->OnLButtonUp();
    redraw = false;
  } else if (IsPanelGesture()) {
    EndGuiGesture(point);
  } else if (m_dragMode == DragMove) {
    redraw = EndMove(point);
  } else if (m_hoverActionIndex != -1 && m_actionButtonArmed) {
    // A quick second click on the bar would arrive as a double-click and act on whatever lies
    // beneath, such as entering a module.
    m_ignoreNextDoubleClick = true;
    redraw = RunActionBarCommand(m_hoverActionIndex);
    m_actionButtonArmed = false;
  } else if (m_dragMode == DragBand) {
    EndBand();
  } else if (m_dragMode == DragLink) {
    EndLinkDrag(m_mousePos);
  } else if (m_dragMode == DragResize) {
    EndResize();
  } else if (m_dragMode == DragBendPoint) {
    EndBendPointDrag();
  } else if (IsEditorRunMode()) {
    // Outside the editor a release without a press on a module's GUI reaches nobody.
    CInstHandle h;
    if (m_view.HitTestComponent(p, h) && h.HitTestGui(p, g) != 0) h.SendLeftUp(p, g);
  }
  EndPan();
  // After an accepted link command the pointer still counts as over the action bar, so the
  // blinking that RunActionBarCommand started is left running.
  if (m_hoverActionIndex == -1) EndAutoLinkSequence();
  if (redraw && IsEditorRunMode()) RedrawAll();
  m_pressPending = false;
  m_draggedHandles.clear();
  // A paint put off during the gesture: the whole window now.
  if (m_paintDeferred && !PaintDeferred()) m_hWnd->Invalidate();
}

void CSchematicWnd::OnLButtonDblClk(UINT keyFlags, CPoint point) {
  if (!Window::IsWindow(m_hWnd)) return;
  if (Window::IsWindow(m_pReturnFocusWnd)) WindowSystem::Instance().SetFocus(m_pReturnFocusWnd);
  if (m_ignoreNextDoubleClick) {
    m_ignoreNextDoubleClick = false;
    return;
  }
  if (m_hoverActionIndex != -1 || m_linkHovered) return;
  const bool editor = IsEditorRunMode();
  const PointF p = ToSchematic(point);
  const float g = m_view.GetGridSize();
  CInstHandle h;
  if (m_view.HitTestComponent(p, h)) {
    if (m_dragMode == DragNone) {
      if (editor && !h.HitTestResizeHandle(p, g) && OnGuiDoubleClick(h, point)) return;
      // Outside the editor only a module's GUI hears the mouse.
      if (h.HitTestGui(p, g) != 0 && (editor || h.IsModule())) {
        if (m_captureHandle.IsEmpty()) m_captureHandle = h;
        // The second press of a double-click arrives only as this message, so the GUI is given its
        // press first. The capture makes the coming release reach it too.
        h.SendLeftDown(p, g);
        h.SendLeftDoubleClick(p, g);
        return;
      }
      if (editor && h.IsModule() && m_view.IsSelected(h)) {
        const int pin = h.PinAt(p, g);
        // A double-click on a linked input does not enter the module. The test for -1 comes first,
        // so IsInputLinked is not asked about a missing pin.
        if (pin == -1 || !h.IsInputLinked(pin)) {
          EnterSelectedModule();
          return;
        }
      }
    }
  } else if (editor && LeaveModule()) {
    return;
  }
  // In the editor a double-click that nothing took is worked as a press, so fast clicking still
  // selects and drags.
  if (!editor) return;
  OnLButtonDown(keyFlags, point);
  OnLButtonDown(keyFlags, point);
}

// --- The action bar -----------------------------------------------------------------------------------

bool CSchematicWnd::RunActionBarCommand(int index) {
  // The result tells OnLButtonUp whether to redraw the whole window.
  const int kind = m_view.GetActionAt(index);
  if (kind == -1) return false;
  // A command may change what the bar shows, so its hover is dropped, except for the two toggles.
  // With link candidates present it is kept, and OnLButtonUp then leaves the auto-link sequence
  // alive.
  if (m_autoLinkCandidates.empty() && kind != SA_ToggleShowInParent && kind != SA_ToggleEditPanel) {
    m_hoverActionRect = RectF();
    m_hoverActionIndex = -1;
  }
  if (!IsEditorRunMode()) return false;
  if (kind == SA_LinkSelected && Window::IsWindow(m_hWnd)) {
    m_autoLinksAccepted = m_autoLinkCandidates;
    m_autoLinkLive = false;
    // The old timer has to go first, since its id is overwritten below. The count starts at 2, an
    // even number, which DrawAutoLinkCandidates draws as a dashed line.
    if (m_autoLinkTimerId) m_hWnd->KillTimer(m_autoLinkTimerId);
    m_autoLinkBlinkCount = 2;
    m_autoLinkTimerId = m_hWnd->SetTimer(kAutoLinkBlinkTimer, 50);
  }
  return kind == SA_LinkSelected ? true : RunSelectionAction(kind);
}
