/*
 * Shows a module's front panel in a child window of the host and feeds that window's input back
 * into the schematic. Painting and input both go through the panel's output 0: Render sends a draw
 * request down its links, and the mouse and file-drag handlers send events, with positions divided
 * by the zoom. The picture is kept in m_buffer and drawn anew only after m_pictureValid was
 * cleared. m_window is non-null exactly while the editor is open, and most methods use it as their
 * guard. Two timers, started by open and stopped by close, drive queued GUI events and idle tasks.
 */
#include "plugin/vst2/PanelEditor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GuiMouseEvent.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/gdiplus/Brush.h"
#include "platform/ui/FileDrag.h"
#include "platform/ui/Menu.h"
#include "plugin/vst2/SynthEngine.h"
#include "plugin/vst2/Vst2Synth.h"

namespace {

constexpr UINT kEventPeriodMs = 10;
constexpr UINT kIdlePeriodMs = 20;
constexpr Gdiplus::ARGB kOpaqueWhite = 0xFFFFFFFF;

}  // namespace

CPanelEditor::CPanelEditor(AudioEffect* effect, CSynth* engine, CInstCustom* module)
    : AEffEditor(effect), m_engine(engine), m_module(module) {}

// Closing here destroys the window, which holds this object as its handler, before the object is
// gone.
CPanelEditor::~CPanelEditor() { close(); }

CInstModuleGui* CPanelEditor::Panel() const { return m_module ? m_module->GetFrontPanel() : nullptr; }

// The result is above zero, because mouse positions are divided by it: a missing root module, a
// zero or a negative zoom all give 1.
float CPanelEditor::GetZoom() const {
  CInstCustom* root = m_engine ? m_engine->GetRootModule() : nullptr;
  const float zoom = root ? root->GetZoom() : 1.0f;
  return zoom > 0.0f ? zoom : 1.0f;
}

// The host receives a pointer to m_rect, which stays owned by the editor and is overwritten by the
// next call. Without a panel it receives null and false.
bool CPanelEditor::getRect(ERect** rect) {
  if (!rect) return false;
  CInstModuleGui* panel = Panel();
  if (!panel) {
    *rect = nullptr;
    return false;
  }
  const Gdiplus::RectF view = panel->GetViewRect();
  const float zoom = GetZoom();
  m_rect.top = 0;
  m_rect.left = 0;
  // A view of 400 by 250 at zoom 1.5 gives a right of 600 and a bottom of 375.
  m_rect.bottom = static_cast<VstInt16>(std::lround(view.Height * zoom));
  m_rect.right = static_cast<VstInt16>(std::lround(view.Width * zoom));
  *rect = &m_rect;
  return true;
}

bool CPanelEditor::open(void* ptr) {
  // A second open without a close only shows the existing window; the parent passed with it is not
  // used.
  if (m_window) {
    m_window->Show(true);
    return true;
  }
  ERect* rect = nullptr;
  if (!getRect(&rect)) return false;
  AEffEditor::open(ptr);
  WindowCreateParams params;
  params.title = "Tarnwick panel";
  params.rect = CRect(0, 0, rect->right, rect->bottom);
  params.nativeParent = reinterpret_cast<uintptr_t>(ptr);
  m_window = Window::Create(params, this);
  if (!m_window) {
    // Undoes the base class's open, so that a failed attempt leaves the editor closed.
    AEffEditor::close();
    return false;
  }
  // The engine learns of the editor only once the window exists, so the failure paths above have
  // nothing to take back from it.
  m_engine->SetSchematicWindow(this);
  m_engine->CacheBackgroundColor();
  m_window->SetTimer(kEventTimer, kEventPeriodMs);
  m_window->SetTimer(kIdleTimer, kIdlePeriodMs);
  m_engine->SetEditorOpen(true);
  Invalidate();
  return true;
}

void CPanelEditor::close() {
  if (!m_window) return;
  if (m_engine) {
    m_engine->SetEditorOpen(false);
    // Cleared only if it is still this editor, so another window that registered since is not cut
    // off.
    if (m_engine->GetSchematicWindow() == this) m_engine->SetSchematicWindow(nullptr);
  }
  Window* window = m_window;
  // Cleared before the window is destroyed: a call that comes back in during the destruction, such
  // as Invalidate or a second close, finds no window and does not touch the dying one.
  m_window = nullptr;
  m_trackingLeave = false;
  window->KillTimer(kEventTimer);
  window->KillTimer(kIdleTimer);
  // Out of the host's window: destroying it hides it there at once.
  window->Destroy();
  m_buffer.Release();
  m_pictureValid = false;
  AEffEditor::close();
}

// Paints what is already invalid; the timers do the rest of the periodic work.
void CPanelEditor::idle() {
  if (m_window) m_window->UpdateWindow();
}

CRect CPanelEditor::GetClientRect() { return m_window ? m_window->GetClientRect() : CRect(); }

bool CPanelEditor::IsVisible() { return m_window && m_window->IsVisible(); }

void CPanelEditor::Invalidate() {
  m_pictureValid = false;
  if (m_window) m_window->Invalidate();
}

// The rectangle limits only what the window repaints. The buffer has a single valid flag, so its
// whole picture is rendered again.
void CPanelEditor::RedrawRect(const CRect& rect) {
  m_pictureValid = false;
  if (m_window) m_window->Invalidate(&rect);
}

void CPanelEditor::RepaintView() { Invalidate(); }
void CPanelEditor::RepaintInstance(CInst*) { Invalidate(); }
// The engine places the area in schematic coordinates (moved by the component's position), while
// this window shows the panel at its origin: repaint the whole picture.
void CPanelEditor::RepaintInstanceRect(CInst*, const CRect&) { Invalidate(); }

void CPanelEditor::CaptureMouse() {
  if (m_window) WindowSystem::Instance().SetCapture(m_window);
}

void CPanelEditor::TakeFocus() {
  if (m_window) WindowSystem::Instance().SetFocus(m_window);
}

void CPanelEditor::Render(Gdiplus::Graphics* g, const CRect* clip) {
  const int32_t colour = m_engine ? m_engine->GetBackgroundColor() : -1;
  // A background of -1, also used without an engine, stands for no colour and is painted opaque
  // white.
  Gdiplus::SolidBrush background(Gdiplus::Color(colour == -1 ? kOpaqueWhite : static_cast<Gdiplus::ARGB>(colour)));
  const CRect all = m_window ? m_window->GetClientRect() : CRect(0, 0, m_rect.right, m_rect.bottom);
  const CRect area = clip ? *clip : all;
  g->FillRectangle(&background, static_cast<float>(area.left), static_cast<float>(area.top),
                   static_cast<float>(area.Width()), static_cast<float>(area.Height()));
  CInstModuleGui* panel = Panel();
  CConnectorOut* out = panel ? panel->GetOutputAt(0) : nullptr;
  // The background is already filled at this point, so a missing panel leaves a plain area, not
  // stale pixels.
  if (!out || !m_engine) return;
  const float zoom = GetZoom();
  const Gdiplus::RectF clipF(static_cast<float>(area.left), static_cast<float>(area.top),
                             static_cast<float>(area.Width()), static_cast<float>(area.Height()));
  out->L2R_TriggerId4(static_cast<int32_t>(m_engine->NextTriggerId()), g, 0.0f, 0.0f, zoom, &clipF);
}

void CPanelEditor::OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) {
  const CRect client = window.GetClientRect();
  // A picture of another size cannot be reused, so a resize forces a new render.
  if (m_buffer.GetWidth() != client.Width() || m_buffer.GetHeight() != client.Height()) {
    m_buffer.SetSize(client.Width(), client.Height());
    m_pictureValid = false;
  }
  if (!m_pictureValid) {
    m_buffer.DropCachedBitmap();
    // Without a graphics object the picture stays invalid, and the next paint tries again.
    if (Gdiplus::Graphics* g = m_buffer.GetGraphics()) {
      Render(g, nullptr);
      m_pictureValid = true;
    }
  }
  const Gdiplus::Rect clip(dirty.left, dirty.top, dirty.Width(), dirty.Height());
  // If the buffer cannot be drawn, its picture is rendered once more and drawn a second time; the
  // result of that second attempt is not checked.
  if (!m_buffer.DrawTo(&graphics, &clip)) {
    if (Gdiplus::Graphics* g = m_buffer.GetGraphics()) Render(g, nullptr);
    m_buffer.DrawTo(&graphics, &clip);
  }
}

void CPanelEditor::ShowCursorOfItemAt(CInstModuleGui* panel, int x, int y) {
  // The item's answer starts with its cursor kind; no item shows the arrow.
  CMousePositionInfo* info = panel->FindItemAt(Gdiplus::PointF(x / GetZoom(), y / GetZoom()));
  const int resource = info ? GetCursorResourceId(*reinterpret_cast<const CursorKind*>(info)) : 0;
  SetCursor(resource ? static_cast<CursorId>(resource) : IDC_ARROW);
}

// Handles a message in three stages: the left-up, which must reach the engine even without a
// panel; the presses, which SendPanelEvent delivers; and then right-up, wheel and move. Positions
// become panel units by division: pixel 150 at zoom 1.5 is 100.
void CPanelEditor::OnMouse(UINT message, int x, int y, int wheelDelta) {
  CInstModuleGui* panel = Panel();
  CConnectorOut* out = panel ? panel->GetOutputAt(0) : nullptr;
  // Controls reached by this window's events open over it rather than over a view window.
  if (panel) m_engine->SetCurrentView(panel);
  if (message == WM_LBUTTONUP) {
    // The window's capture goes first; then the capture end to the holder, the left-up down the
    // chain, and the engine releases what waits for the left-up.
    WindowSystem::Instance().ReleaseCapture();
    // The holder hears the end of the capture before the left-up; without a capture link only the
    // left-up is sent.
    if (out && panel->GetCaptureLink()) {
      CGuiMouseEvent event;
      event.kind = GMEK_CaptureEnd;
      event.position = Gdiplus::PointF(x / GetZoom(), y / GetZoom());
      event.gridSize = GetZoom();
      out->L2R_TriggerId3(m_engine->NextTriggerId(), &event);
    }
    if (out) {
      CGuiMouseEvent event;
      event.kind = GMEK_LeftUp;
      event.position = Gdiplus::PointF(x / GetZoom(), y / GetZoom());
      event.gridSize = GetZoom();
      out->L2R_TriggerId3(m_engine->NextTriggerId(), &event);
    }
    // Outside the check for an output, so whatever the engine holds back until the left-up is
    // released even when there is no panel to tell.
    m_engine->OnLButtonUp();
    return;
  }
  if (!out) return;
  int32_t pressKinds[2];
  // One message can stand for up to two event kinds, sent in array order; a result of 0 means it
  // is not a press and falls through to the switch.
  if (const int presses = PressEventKinds(message, pressKinds)) {
    for (int k = 0; k < presses; ++k) SendPanelEvent(panel, out, pressKinds[k], x, y);
    return;
  }
  CGuiMouseEvent event;
  CLink* captureLink = panel->GetCaptureLink();
  const bool captured = captureLink != nullptr;
  switch (message) {
    case WM_RBUTTONUP: event.kind = GMEK_RightUp; break;
    case WM_MOUSEWHEEL:
      event.kind = captured ? GMEK_CapturedWheel : GMEK_Wheel;
      // Measured in notches: a delta of 120 gives 1, and -60 gives -0.5.
      event.wheel = static_cast<float>(wheelDelta) / static_cast<float>(WHEEL_DELTA);
      break;
    case WM_MOUSEMOVE:
      ShowCursorOfItemAt(panel, x, y);
      // The cursor above is updated even for a panel that does not pass moves. A captured move is
      // sent regardless, since the holder needs it to follow a drag.
      if (!captured && !panel->PassesMouseMoves()) return;
      event.kind = captured ? GMEK_CapturedMove : GMEK_Move;
      break;
    default: return;
  }
  event.position = Gdiplus::PointF(x / GetZoom(), y / GetZoom());
  event.gridSize = GetZoom();
  if (m_engine->GetPanelUnderMouse() != panel) m_engine->SetPanelUnderMouse(panel);
  // The wheel of a held mouse goes to the holder alone, through a capture link that is still one
  // of the panel's links.
  if (event.kind == GMEK_CapturedWheel) {
    // The pointer is looked up among the current links before it is used; if the link is gone, the
    // wheel event is dropped.
    if (std::find(out->GetLinks().begin(), out->GetLinks().end(), captureLink) != out->GetLinks().end())
      captureLink->L2R_TriggerId3(m_engine->NextTriggerId(), &event);
    return;
  }
  out->L2R_TriggerId3(m_engine->NextTriggerId(), &event);
}

void CPanelEditor::SendPanelEvent(CInstModuleGui* panel, CConnectorOut* out, int32_t kind, int x, int y) {
  CGuiMouseEvent event;
  event.kind = kind;
  event.position = Gdiplus::PointF(x / GetZoom(), y / GetZoom());
  event.gridSize = GetZoom();
  if (m_engine->GetPanelUnderMouse() != panel) m_engine->SetPanelUnderMouse(panel);
  // Sent before the capture link is checked below, because it is the handling of this press that
  // can set the link.
  out->L2R_TriggerId3(m_engine->NextTriggerId(), &event);
  // A component that took the mouse at the press keeps getting the moves outside the window.
  if (kind == GMEK_LeftDown && panel->GetCaptureLink() && m_window) WindowSystem::Instance().SetCapture(m_window);
}

// The zoom is written even when null is returned, which happens while the editor is closed or has
// no panel.
CInstModuleGui* CPanelEditor::GetPanelShownAlone(float* zoom) {
  if (zoom) *zoom = GetZoom();
  return m_window ? Panel() : nullptr;
}

unsigned CPanelEditor::TrackPopupMenu(CPoint clientPoint, const Menu& menu) {
  if (!Window::IsWindow(m_window)) return 0;
  // Any capture from the press is given up first, so that the menu can receive the mouse. The
  // chosen command id is returned because of TPM_RETURNCMD, with 0 when nothing was chosen.
  WindowSystem::Instance().ReleaseCapture();
  return ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, m_window->ClientToScreen(clientPoint), m_window);
}

void CPanelEditor::OnMouseLeave() {
  // Cleared even if nothing is sent, so that the next move over the window asks for leave tracking
  // again.
  m_trackingLeave = false;
  CInstModuleGui* panel = Panel();
  CConnectorOut* out = panel ? panel->GetOutputAt(0) : nullptr;
  if (!out || !m_window || !panel->PassesMouseMoves()) return;
  const CPoint at = m_window->ScreenToClient(WindowSystem::Instance().GetCursorPos());
  // Two moves are sent: one at the real cursor position and one far outside, so that an item under
  // the pointer sees it go even if the first point still lies on it.
  for (const CPoint& p : {at, CPoint(-999, -999)}) {
    CGuiMouseEvent event;
    event.kind = GMEK_Move;
    event.position = Gdiplus::PointF(p.x / GetZoom(), p.y / GetZoom());
    event.gridSize = GetZoom();
    out->L2R_TriggerId3(m_engine->NextTriggerId(), &event);
  }
}

void CPanelEditor::OnFileDrag(WPARAM step, const FileDragInfo& info) {
  CInstModuleGui* panel = Panel();
  CConnectorOut* out = panel ? panel->GetOutputAt(0) : nullptr;
  if (!out) return;
  m_engine->SetCurrentView(panel);
  // Each call builds a fresh event with the full file list, so the second event of a drop does not
  // depend on what the receivers did with the first.
  auto send = [&](int kind) {
    CGuiMouseEvent event;
    event.kind = kind;
    event.position = Gdiplus::PointF(info.client.x / GetZoom(), info.client.y / GetZoom());
    event.gridSize = GetZoom();
    for (const std::string& file : info.files) event.droppedFiles.push_back(CString(file.c_str()));
    out->L2R_TriggerId3(m_engine->NextTriggerId(), &event);
  };
  switch (static_cast<FileDragStep>(step)) {
    case FileDragStep::Over: send(GMEK_FilesDragOver); break;
    case FileDragStep::Left: send(GMEK_FilesLeft); break;
    case FileDragStep::Dropped:
      // A drop also ends the drag, so the left event follows it and components can reset what they
      // showed during the drag-over.
      send(GMEK_FilesDropped);
      send(GMEK_FilesLeft);
      break;
  }
}

bool CPanelEditor::OnMessage(Window& window, const Message& message, LRESULT* result) {
  switch (message.message) {
    case WM_TIMER:
      if (message.wParam == kEventTimer) {
        // Queued events run before the update, so what they invalidate is painted in the same
        // tick.
        if (CTimedEventQueue* queue = m_engine->GetTimedEventQueue()) queue->RunGuiEvents();
        window.UpdateWindow();
      } else if (message.wParam == kIdleTimer) {
        m_engine->RunIdleTasks();
      }
      *result = 0;
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEMOVE:
      OnMouse(message.message, GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam), 0);
      // The window is tested again because the mouse handling just before may have closed it. The
      // flag limits tracking to one request until the pointer leaves.
      if (message.message == WM_MOUSEMOVE && !m_trackingLeave && Window::IsWindow(&window)) {
        WindowSystem::Instance().TrackMouseLeave(&window);
        m_trackingLeave = true;
      }
      *result = 0;
      return true;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      *result = 0;
      return true;
    case WM_FILEDRAG:
      if (message.lParam) OnFileDrag(message.wParam, *reinterpret_cast<const FileDragInfo*>(message.lParam));
      *result = 0;
      return true;
    case WM_MOUSEWHEEL: {
      // The wheel's point is in screen coordinates.
      const CPoint at = window.ScreenToClient(CPoint(GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)));
      OnMouse(message.message, at.x, at.y, GET_WHEEL_DELTA_WPARAM(message.wParam));
      *result = 0;
      return true;
    }
    default:
      // False leaves the message to the window's default handling; the cases above report theirs
      // as handled with a result of 0.
      return false;
  }
}

// Returns null for an engine of another class or one without a synth, so there is then no editor.
// Otherwise the caller receives a newly allocated, still closed editor; the window is created by
// open.
AEffEditor* MakePanelEditor(CVst2Synth* synth, IVst2Engine* engine) {
  auto* synthEngine = dynamic_cast<CSynthVst2Engine*>(engine);
  if (!synth || !synthEngine || !synthEngine->GetSynth()) return nullptr;
  return new CPanelEditor(synth, synthEngine->GetSynth(), synthEngine->GetRootModule());
}
