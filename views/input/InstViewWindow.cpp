/*
 * Joins a native window to a View chain. Window messages enter through CViewWindow::OnMessage, are
 * converted from pixels to grid units and leave through SendMouse, which picks either the link
 * that captured the mouse or the View output. Requests from the chain come back through the R2L
 * methods, which invalidate the window or report its area. Triggers on the inputs run Apply, which
 * only works on the window; m_visible changes when WM_SHOWWINDOW reaches OnShown. That flag gates
 * mouse events, cursor queries and redraws.
 */
#include "views/input/InstViewWindow.h"

#include <cmath>

#include "engine/core/EngineEditor.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/transfer/FileDrag.h"
#include "platform/ui/menus/Menu.h"
#include "platform/ui/window/WindowMessages.h"
#include "views/base/InstViewBase.h"

CInstViewWindow::CInstViewWindow(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {
  WindowCreateParams params;
  params.rect = CRect(0, 0, 150, 150);  // the dialog template's 100 x 100 units
  params.visible = false;
  // Messages that arrive while Create runs find m_window still null, so handler code should use
  // the window it is handed or check the member first.
  m_window = Window::Create(params, &m_handler);
  m_area.SetParent(&m_handler);
}

CInstViewWindow::~CInstViewWindow() {
  // Runs while m_handler still exists, so messages sent during the destruction reach a live
  // handler.
  if (Window::IsWindow(m_window)) m_window->Destroy();
}

bool CInstViewWindow::TriggerOnLinkChange(int) { return false; }

// Keeps the link the claim came over; until it is cleared, SendMouse sends events there and
// bypasses the View output.
void CInstViewWindow::R2L_CaptureMouse(TriggerId, CLink* link, int) { m_captureLink = link; }
int32_t CInstViewWindow::R2L_ReleaseMouse(TriggerId, int) {
  m_captureLink = nullptr;
  return 0;
}
bool CInstViewWindow::R2L_GetBoolean(TriggerId, int i) { return i == ViewWindowPins::Out::kShown && m_visible; }

void CInstViewWindow::R2L_RedrawView(TriggerId, int) {
  if (m_visible && GetSynth() && Window::IsWindow(m_window)) m_window->Invalidate();
}

// Grid units become pixels, each value rounded on its own: X = 1.3 and Width = 2.2 give left 10
// and width 18. A width of 0.05 rounds to 0, and the empty rectangle is dropped.
void CInstViewWindow::R2L_RedrawViewArea(TriggerId, Gdiplus::RectF* area, int) {
  if (!area || !m_visible || !GetSynth() || !Window::IsWindow(m_window)) return;
  const int x = static_cast<int>(std::lround(area->X * kScale));
  const int y = static_cast<int>(std::lround(area->Y * kScale));
  const int w = static_cast<int>(std::lround(area->Width * kScale));
  const int h = static_cast<int>(std::lround(area->Height * kScale));
  const CRect rect(x, y, x + w, y + h);
  if (!rect.IsRectEmpty()) m_window->Invalidate(&rect);
}

// Turns a control's grid rectangle into window pixels: (1, 2, 10, 5) becomes (8, 16, 80, 40). A
// null rect keeps the previous rectangle and updates the scale alone. Callers share the one
// m_area, so the next call changes what an earlier pointer shows.
CWndArea* CInstViewWindow::R2L_GetWndArea(TriggerId, Gdiplus::RectF* rect, float scale, int) {
  if (rect) m_area.SetRect(Gdiplus::RectF(rect->X * kScale, rect->Y * kScale, rect->Width * kScale, rect->Height * kScale));
  m_area.SetScale(scale);
  return &m_area;
}

Gdiplus::RectF* CInstViewWindow::R2L_GetViewArea(TriggerId, int) {
  const CRect client = Window::IsWindow(m_window) ? m_window->GetClientRect() : CRect();
  // The reverse conversion: a client area 160 pixels wide is 20 units.
  const float unit = 1.0f / kScale;
  m_viewArea = Gdiplus::RectF(client.left * unit, client.top * unit, client.Width() * unit, client.Height() * unit);
  return &m_viewArea;
}

void CInstViewWindow::L2R_TriggerId(TriggerId id, int i) {
  // The range covers all five inputs, and a change on one of them applies the whole set again.
  if (i >= ViewWindowPins::In::kShow && i <= ViewWindowPins::In::kTitle) Apply(id);
}

void CInstViewWindow::Apply(TriggerId id) {
  namespace In = ViewWindowPins::In;
  if (!Window::IsWindow(m_window)) return;
  CConnectorIn* show = GetInput(In::kShow);
  // A missing or false Show hides the window and leaves the other inputs unread.
  if (!(show && show->GetBoolean(id))) {
    m_window->Show(false);
    return;
  }
  CConnectorIn* widthIn = GetInput(In::kWidth);
  CConnectorIn* heightIn = GetInput(In::kHeight);
  CConnectorIn* titleIn = GetInput(In::kTitle);
  // Negative sizes count as 0, which keeps the rectangle below from turning inside out.
  const int width = std::max(0, widthIn ? widthIn->GetInt(id) : 0);
  const int height = std::max(0, heightIn ? heightIn->GetInt(id) : 0);
  const CString title = titleIn ? titleIn->GetString(id) : CString();
  // Goes out before the window is moved; when the size changes, the WM_SIZE case announces the
  // area again.
  if (CConnectorOut* out = GetOutputAt(ViewWindowPins::Out::kView)) out->L2R_ViewAreaChanged(NewTriggerId());
  // The frame style (resizable or not) lies with the window system; the client size is exact.
  m_window->SetTitle(title.GetString());
  const CSize screen = WindowSystem::Instance().GetScreenSize();
  // Centres the window: 400 x 300 on a 1920 x 1080 screen lands at 760, 390. A window larger than
  // the screen starts at 0, so its top left corner stays in view. This runs on each trigger while
  // Show is true, so a window the user has moved goes back to the centre.
  const int left = std::max(0, (screen.cx - width) / 2), top = std::max(0, (screen.cy - height) / 2);
  m_window->Move(CRect(left, top, left + width, top + height));
  // Comes last, so the window appears with its title and place already set.
  m_window->Show(true);
}

void CInstViewWindow::OnShown(bool shown) {
  if (shown == m_visible) return;
  // Set before the output fires, because receivers read it back through R2L_GetBoolean.
  m_visible = shown;
  if (CConnectorOut* out = GetOutputAt(ViewWindowPins::Out::kShown)) out->Trigger(NewTriggerId());
}

void CInstViewWindow::SendMouse(int kind, CPoint client, float wheel, const std::vector<std::string>* files) {
  IEngineServices* engine = GetEngine();
  if (!engine || !m_visible) return;
  CGuiMouseEvent event;
  event.kind = kind;
  // Client pixel (20, 12) becomes (2.5, 1.5).
  event.position = Gdiplus::PointF(client.x / kScale, client.y / kScale);
  event.gridSize = kScale;
  event.wheel = wheel;
  if (files)
    for (const std::string& file : *files) event.droppedFiles.push_back(CString(file.c_str()));
  // Controls reached by this event open over this window, even when their View input also
  // reaches a front panel.
  if (IEngineEditor* editor = engine->GetEditor()) editor->SetCurrentView(this);
  const TriggerId id = NewTriggerId();
  // A captured event goes to the claiming link alone, whatever lies under the pointer.
  if (m_captureLink) {
    m_captureLink->L2R_TriggerId3(id, &event);
  } else if (CConnectorOut* out = GetOutputAt(ViewWindowPins::Out::kView)) {
    out->L2R_TriggerId3(id, &event);
  }
}

void CInstViewWindow::OnFileDrag(WPARAM step, CPoint client, const std::vector<std::string>& files) {
  switch (static_cast<FileDragStep>(step)) {
    case FileDragStep::Over: SendMouse(GMEK_FilesDragOver, client, 0.0f, &files); break;
    case FileDragStep::Left: SendMouse(GMEK_FilesLeft, client); break;
    case FileDragStep::Dropped:
      SendMouse(GMEK_FilesDropped, client, 0.0f, &files);
      // A drop also ends the drag, so receivers that clear their state on leaving need no separate
      // case for it.
      SendMouse(GMEK_FilesLeft, client);
      break;
  }
}

void CInstViewWindow::ShowCursorAt(CPoint client) {
  if (!GetSynth() || !m_visible) return;
  CConnectorOut* out = GetOutputAt(ViewWindowPins::Out::kView);
  CMousePositionInfo* info =
      out ? out->L2R_GetMousePositionInfo(NewTriggerId(), Gdiplus::PointF(client.x / kScale, client.y / kScale)) : nullptr;
  // No answer from the chain, or a cursor without a resource, gives the arrow.
  const int resource = info ? GetCursorResourceId(AsHitInfo(info)->cursor) : 0;
  SetCursor(resource ? static_cast<CursorId>(resource) : IDC_ARROW);
}

bool CInstViewWindow::CViewWindow::OnMessage(Window& window, const Message& message, LRESULT* result) {
  // Meaningful for the mouse cases only. The macros keep the sign, so a drag to the left of the
  // window gives a negative x.
  const CPoint at(GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam));
  CInstViewWindow* o = m_owner;
  WindowSystem& system = WindowSystem::Instance();
  *result = 0;
  switch (message.message) {
    // A capture lasts from a press to its release. Controls that claim the mouse at the press and
    // never give it back (edit boxes, popup lists) would otherwise keep every later event of the
    // window to themselves; a press also ends a capture whose release went to another window.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
      // Brings the release to this window even when the button goes up outside it.
      system.SetCapture(&window);
      // A right press keeps the link, so it does not end a left drag.
      if (message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONDBLCLK) o->m_captureLink = nullptr;
      int32_t kinds[2];
      const int count = PressEventKinds(message.message, kinds);
      // One message can stand for two events. SendMouse reads the capture link each time, so a
      // claim made by the first event also receives the second.
      for (int k = 0; k < count; ++k) o->SendMouse(kinds[k], at);
      return true;
    }
    case WM_LBUTTONUP:
      // The link is cleared only after this call, since it decides both the kind and the receiver
      // of the event.
      o->SendMouse(o->m_captureLink ? GMEK_CaptureEnd : GMEK_LeftUp, at);
      o->m_captureLink = nullptr;
      system.ReleaseCapture();
      return true;
    case WM_RBUTTONUP:
      o->SendMouse(GMEK_RightUp, at);
      system.ReleaseCapture();
      return true;
    case WM_MOUSEMOVE:
      // One leave notification is asked for on every move: leaving sends the last moves below.
      system.TrackMouseLeave(&window);
      if (o->m_captureLink) {
        o->SendMouse(GMEK_CapturedMove, at);
      } else {
        o->SendMouse(GMEK_Move, at);
        o->ShowCursorAt(at);
      }
      return true;
    case WM_MOUSELEAVE:
      o->SendMouse(GMEK_Move, window.ScreenToClient(system.GetCursorPos()));
      // Becomes -124.875 units, far outside ordinary areas, so mouse-over components switch off
      // when the pointer leaves.
      o->SendMouse(GMEK_Move, CPoint(-999, -999));
      return true;
    case WM_MOUSEWHEEL: {
      // Unlike the other mouse messages, the wheel message carries screen coordinates.
      const CPoint client = window.ScreenToClient(at);
      // One notch is 120, so a delta of -240 gives -2 and 30 gives 0.25.
      const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(message.wParam)) / static_cast<float>(WHEEL_DELTA);
      o->SendMouse(o->m_captureLink ? GMEK_CapturedWheel : GMEK_Wheel, client, notches);
      return true;
    }
    case WM_FILEDRAG:
      if (message.lParam) {
        const auto& info = *reinterpret_cast<const FileDragInfo*>(message.lParam);
        o->OnFileDrag(message.wParam, info.client, info.files);
      }
      return true;
    case WM_SETCURSOR:
      *result = 1;  // the cursor stays as the last move set it
      return true;
    case WM_SHOWWINDOW:
      // Hiding by input, close box or Escape all ends up here, so the Shown output follows each of
      // them.
      o->OnShown(message.wParam != 0);
      return true;
    case WM_SIZE:
      if (o->m_visible && o->GetSynth()) window.Invalidate();
      if (CConnectorOut* out = o->GetOutputAt(ViewWindowPins::Out::kView)) out->L2R_ViewAreaChanged(o->NewTriggerId());
      return true;
    case WM_CLOSE:
      window.Show(false);  // the close box hides; nothing is destroyed
      return true;
    case WM_KEYDOWN:
      if (message.wParam == VK_ESCAPE) {
        window.Show(false);
        return true;
      }
      return false;
    default:
      return false;
  }
}

void CInstViewWindow::CViewWindow::OnPaint(Window&, Gdiplus::Graphics& g, const CRect& dirty) {
  const Gdiplus::RectF update(static_cast<float>(dirty.left), static_cast<float>(dirty.top),
                              static_cast<float>(dirty.Width()), static_cast<float>(dirty.Height()));
  g.SetClip(update, Gdiplus::CombineModeReplace);
  g.Clear(Gdiplus::Color(0xFFFFFFFFu));  // opaque white under the chain
  CConnectorOut* out = m_owner->GetOutputAt(ViewWindowPins::Out::kView);
  // The background is already cleared, so a window without a chain shows plain white.
  if (!out || !m_owner->GetSynth()) {
    g.ResetClip();
    return;
  }
  // The Graphics belongs to the caller, so its smoothing mode is put back after the chain has
  // drawn.
  const Gdiplus::SmoothingMode smoothing = g.GetSmoothingMode();
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  out->L2R_TriggerId4(static_cast<int32_t>(m_owner->NewTriggerId()), &g, 0.0f, 0.0f, kScale, &update);
  g.ResetClip();
  g.SetSmoothingMode(smoothing);
}

unsigned CInstViewWindow::CViewWindow::TrackPopupMenu(CPoint clientPoint, const Menu& menu) {
  Window* window = m_owner->m_window;
  if (!Window::IsWindow(window)) return 0;
  // The press that opens a menu has captured the mouse for this window; the menu needs it free.
  WindowSystem::Instance().ReleaseCapture();
  // With TPM_RETURNCMD the chosen command is the return value, 0 when nothing was chosen. The
  // leading :: selects the global function instead of this method.
  return ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, window->ClientToScreen(clientPoint), window);
}

Window* CInstViewWindow::CViewWindow::GetWnd() { return m_owner->m_window; }
