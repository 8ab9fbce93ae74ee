// The schematic window's life: creation, attaching the engine, teardown, the keyboard focus (the
// plug-in's hand-back, the active window, the audio device owner), size, zoom and the message map.
#include "editor/window/SchematicWnd.h"

#include <cmath>

#include "audio/devices/AsioHost.h"
#include "audio/devices/DirectSound.h"
#include "editor/dialogs/ExportPlugin.h"
#include "editor/dialogs/ExportProgram.h"
#include "editor/undo/Action.h"
#include "editor/window/DragImage.h"
#include "editor/window/ModifiedNotify.h"
#include "engine/core/EngineHooks.h"
#include "engine/core/RunMode.h"
#include "engine/runtime/TimedEventQueue.h"
#include "engine/synth/Synth.h"
#include "platform/base/UiThread.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/transfer/FileDrag.h"
#include "platform/ui/menus/Menu.h"
#include "platform/ui/window/ScrollBars.h"
#include "platform/ui/window/UiLoop.h"
#include "theme/controls/ToolTip.h"

namespace {

// The schematic window that last received the keyboard focus.
CSchematicWnd* g_activeWindow = nullptr;
// Set while a window hands the focus back: the window receiving it keeps it, so that two schematic
// windows of the plug-in never hand it to each other without end.
bool g_handingFocusBack = false;

constexpr UINT kGuiEventPeriodMs = 10;
constexpr UINT kPanelPeriodMs = 20;
constexpr UINT kF10 = 121;

// The link context menu's commands (run by the link hover).
constexpr UINT kInsertBendPoint = 17013, kToggleStraight = 17014, kDeleteHoveredLink = 17015,
               kRemoveBendPoint = 17016, kRemoveAllBendPoints = 17017;

// A state change a component records becomes an edit of the schematic window showing its engine;
// under another window (a plug-in's panels) nothing keeps an undo stack and the change just happens.
void RecordStateThroughWindow(CSynth* engine, CInst* inst, CStateData* state) {
  if (auto* wnd = dynamic_cast<CSchematicWnd*>(engine ? engine->GetSchematicWindow() : nullptr))
    wnd->RecordStateChange(inst, state);
  else
    ApplyStateWithoutUndo(engine, inst, state);
}

// The editor's engine slot for state records, filled once by the first schematic window.
void FillEditorHooks() {
  static const bool filled = [] {
    SEngineHooks::SEditor slots = EngineHooks().editor;
    slots.recordStateForUndo = &RecordStateThroughWindow;
    InstallVstExport();  // a module's plug-in and program exports run the editor's dialogs
    InstallProgramExport();
    return FillEngineHooks(slots);
  }();
  (void)filled;
}

}  // namespace

CSchematicWnd::CSchematicWnd() : m_view(this), m_edit(this) {
  FillEditorHooks();
  m_view.SetGuiEditor(&m_guiEdit);
}

CSchematicWnd* CSchematicWnd::GetActiveWindow() { return g_activeWindow; }

// Every run mode: a plug-in's window goes while its engine and the process live on, so nothing
// may keep naming it, and the actions it holds go with it.
CSchematicWnd::~CSchematicWnd() {
  *m_self = nullptr;  // work posted for the window finds it gone
  SetToolbox(nullptr);  // the toolbox forgets this window
  Teardown();
  for (CAction* action : m_deferredLinkActions) delete action;
  m_deferredLinkActions.clear();
  delete m_pPanSnapshot;
  m_pPanSnapshot = nullptr;
  m_pDragImage.reset();  // its pop-up goes before the window that owns it
  // The window handle must not outlive its handler.
  if (Window::IsWindow(m_hWnd)) m_hWnd->Destroy();
  m_hWnd = nullptr;
}

void CSchematicWnd::KillTimerIfRunning(UINT_PTR& id, UINT_PTR timer) {
  if (Window::IsWindow(m_hWnd)) m_hWnd->KillTimer(timer);
  id = 0;
}

void CSchematicWnd::Teardown() {
  KillTimerIfRunning(m_guiEventTimerId, kGuiEventTimer);
  KillTimerIfRunning(m_panelTimerId, kPanelTimer);
  KillTimerIfRunning(m_crashCheckTimerId, kCrashCheckTimer);
  KillTimerIfRunning(m_autoSaveTimerId, kAutoSaveTimer);
  if (m_autoLinkTimerId) KillTimerIfRunning(m_autoLinkTimerId, m_autoLinkTimerId);
  CSynth* engine = m_view.GetEngine();
  // Deleting actions deletes components the audio thread may reach, and those skip their remove
  // notices while the engine's teardown flag is set.
  if (engine) {
    engine->LockAudio();
    const bool wasClosing = engine->SetClosing(true);
    m_undoStack.Clear();
    engine->SetClosing(wasClosing);
    engine->UnlockAudio();
    if (engine->GetSchematicWindow() == static_cast<ISchematicWindow*>(this)) engine->SetSchematicWindow(nullptr);
    ForgetAudioOwner(engine);
  } else {
    m_undoStack.Clear();
  }
  if (g_activeWindow == this) g_activeWindow = nullptr;
}

bool CSchematicWnd::Create(Window* parent, const CRect& rect, uintptr_t nativeParent, bool visible) {
  if (Window::IsWindow(m_hWnd)) m_hWnd->Destroy();
  m_hWnd = nullptr;
  // Ids of timers that went with the old window.
  m_guiEventTimerId = m_panelTimerId = m_crashCheckTimerId = m_autoSaveTimerId = m_autoLinkTimerId = 0;
  WindowCreateParams params;
  params.title = "Window name";
  params.rect = rect;
  params.parent = parent;
  params.nativeParent = parent ? 0 : nativeParent;
  params.visible = visible;
  m_hWnd = Window::Create(params, this);
  return m_hWnd != nullptr;
}

// The window answers for its engine as the audio devices' owner: an engine it lets go of is
// forgotten there, so that no switch of owner reaches an engine that has gone.
void CSchematicWnd::ForgetAudioOwner(CSynth* engine) {
  if (!engine) return;
  if (IEngineAudio* audio = engine->GetAudioServices()) {
    CAsioHost::Instance().ForgetOwnerEngine(audio);
    CDirectSound::Instance().ForgetOwnerEngine(audio);
  }
}

void CSchematicWnd::AttachEngine(CSynth* engine) {
  CSynth* old = m_view.GetEngine();
  if (old && old != engine) {
    ForgetAudioOwner(old);
    if (old->GetSchematicWindow() == static_cast<ISchematicWindow*>(this)) old->SetSchematicWindow(nullptr);
  }
  m_view.SetEngine(engine);
  m_view.RebuildHistory();
  if (!engine) return;
  engine->SetSchematicWindow(this);
  if (!IsEditorRunMode()) engine->CacheBackgroundColor();
}

void CSchematicWnd::NotifyModified(bool modified) {
  Window* main = AfxGetMainWnd();
  if (!Window::IsWindow(m_hWnd) || !Window::IsWindow(main)) return;
  SModifiedNotify record;
  record.hdr.hwndFrom = m_hWnd;
  record.hdr.idFrom = m_hWnd->GetDlgCtrlID();
  record.hdr.code = 0;
  record.modified = modified ? 1 : 0;
  main->SendMessage(WM_NOTIFY, kModifiedNotifyCode, reinterpret_cast<LPARAM>(&record));
}

Gdiplus::RectF CSchematicWnd::GetClientRectF() {
  const CRect r = GetClientCRect();
  return Gdiplus::RectF(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.Width()),
                        static_cast<float>(r.Height()));
}

CRect CSchematicWnd::GetClientCRect() { return Window::IsWindow(m_hWnd) ? m_hWnd->GetClientRect() : CRect(); }

bool CSchematicWnd::IsVisible() { return Window::IsWindow(m_hWnd) && m_hWnd->IsVisible(); }

void CSchematicWnd::TakeFocus() {
  if (Window::IsWindow(m_hWnd)) WindowSystem::Instance().SetFocus(m_hWnd);
}

void CSchematicWnd::ProcessPendingNotifications() {
  // The loop runs its waiting work in order until no posted notification is left, so every
  // notification sent before the module changes is handled first.
  UiLoop& loop = UiLoop::Instance();
  if (!loop.IsUiThread()) return;
  while (Window::IsNotificationPosted())
    if (loop.RunPending(1) == 0) break;
}

void CSchematicWnd::CaptureMouse() {
  if (Window::IsWindow(m_hWnd)) WindowSystem::Instance().SetCapture(m_hWnd);
}

unsigned CSchematicWnd::TrackPopupMenu(CPoint clientPoint, const Menu& menu) {
  m_pressPending = false;
  m_captureHandle = CInstHandle();
  WindowSystem::Instance().ReleaseCapture();
  if (!Window::IsWindow(m_hWnd)) return 0;
  return ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, m_hWnd->ClientToScreen(clientPoint), m_hWnd);
}

// --- Timers started by the window ------------------------------------------------------------

void CSchematicWnd::StartGuiEventTimer() {
  m_guiTimerAsleep = false;
  if (m_guiEventTimerId || !Window::IsWindow(m_hWnd)) return;
  m_guiEventTimerId = m_hWnd->SetTimer(kGuiEventTimer, kGuiEventPeriodMs);
}

void CSchematicWnd::StopGuiEventTimer() { KillTimerIfRunning(m_guiEventTimerId, kGuiEventTimer); }

// A closed editor's window has nothing to animate and nothing to show: its timers wake the UI
// thread only while GUI events wait (they run as they did with the editor open). Idle tasks wait
// for the next open, whose first paint shows what they would have repainted.
void CSchematicWnd::RestTimers() {
  m_timersResting = true;
  KillTimerIfRunning(m_panelTimerId, kPanelTimer);
  SleepGuiTimerWhenIdle();
}

void CSchematicWnd::WakeTimers() {
  m_timersResting = false;
  if (!m_panelTimerId && Window::IsWindow(m_hWnd)) m_panelTimerId = m_hWnd->SetTimer(kPanelTimer, kPanelPeriodMs);
  StartGuiEventTimer();
}

// Marked asleep before the queue is looked at: an event posted after the look finds the mark and
// asks for the timer, one posted before it keeps the timer running.
void CSchematicWnd::SleepGuiTimerWhenIdle() {
  CSynth* engine = m_view.GetEngine();
  CTimedEventQueue* queue = engine ? engine->GetTimedEventQueue() : nullptr;
  m_guiTimerAsleep = true;
  if (queue && queue->GetGuiCount() > 0 && m_guiTimerAsleep.exchange(false)) return;
  StopGuiEventTimer();
}

void CSchematicWnd::OnGuiEventPosted() {
  if (!m_guiTimerAsleep.exchange(false)) return;
  RunOrPostToUiThread([self = m_self] {
    if (CSchematicWnd* window = *self) window->StartGuiEventTimer();
  });
}

int CSchematicWnd::OnCreate(Window& window) {
  m_hWnd = &window;
  m_toolTip = std::make_unique<CToolTip>(&window);
  m_toolTip->CreateForOwner();
  if (IsEditorRunMode() && !m_crashCheckTimerId) m_crashCheckTimerId = window.SetTimer(kCrashCheckTimer, kCrashCheckPeriod);
  if (!m_guiEventTimerId) m_guiEventTimerId = window.SetTimer(kGuiEventTimer, kGuiEventPeriodMs);
  m_panelTimerId = window.SetTimer(kPanelTimer, kPanelPeriodMs);
  RegisterDropTarget(&window, &m_dropTarget);
  return 0;
}

void CSchematicWnd::OnDestroy() {
  RegisterDropTarget(m_hWnd, nullptr);
  if (m_toolTip) {
    if (Window* popup = m_toolTip->GetPopup()) popup->Destroy();
  }
  // The window's timers go with it.
  m_guiEventTimerId = m_panelTimerId = m_crashCheckTimerId = m_autoSaveTimerId = m_autoLinkTimerId = 0;
  WindowSystem& system = WindowSystem::Instance();
  if (system.GetCapture() == m_hWnd) system.ReleaseCapture();
}

// --- Focus ------------------------------------------------------------------------------------

void CSchematicWnd::OnSetFocus(Window* old) {
  // In the plug-in the host's window keeps the keyboard: the focus goes straight back, if the
  // window that had it still exists.
  if (!IsEditorRunMode()) m_pReturnFocusWnd = old;
  if (m_pReturnFocusWnd) {
    m_windowBufferStale = true;
    if (!Window::IsWindow(m_pReturnFocusWnd) || m_pReturnFocusWnd == m_hWnd) {
      m_pReturnFocusWnd = nullptr;
    } else if (!g_handingFocusBack) {
      g_handingFocusBack = true;
      WindowSystem::Instance().SetFocus(m_pReturnFocusWnd);
      g_handingFocusBack = false;
    }
  }
  ShowSelectionInToolbox();
  if (g_activeWindow == this) return;
  if (IsEditorRunMode() && g_activeWindow) g_activeWindow->KillTimerIfRunning(g_activeWindow->m_crashCheckTimerId, kCrashCheckTimer);
  g_activeWindow = this;
  if (Window::IsWindow(m_hWnd)) {
    if (IsEditorRunMode() && !m_crashCheckTimerId) m_crashCheckTimerId = m_hWnd->SetTimer(kCrashCheckTimer, kCrashCheckPeriod);
    StartGuiEventTimer();
  }
  CSynth* engine = m_view.GetEngine();
  if (engine && !engine->IsClosing()) {
    if (IEngineAudio* audio = engine->GetAudioServices()) {
      CDirectSound::Instance().SetOwnerEngine(audio);
      CAsioHost::Instance().SetOwnerEngine(audio);
    }
  }
}

// --- Size, zoom --------------------------------------------------------------------------------

void CSchematicWnd::OnSize(int cx, int cy) {
  if (cx != m_windowBuffer.GetWidth() || cy != m_windowBuffer.GetHeight()) m_windowGraphics = nullptr;
  m_windowBuffer.SetSize(cx, cy);
  m_contentsBuffer.SetSize(cx, cy);
}

void CSchematicWnd::ZoomIn() {
  if (!IsEditorRunMode()) return;
  m_view.SetGridSize(m_view.GetGridSize() + 1.0f, true);
  RedrawAll();
  RefreshHover();
}

void CSchematicWnd::ZoomOut() {
  if (!IsEditorRunMode()) return;
  m_view.SetGridSize(m_view.GetGridSize() - 1.0f, true);
  RedrawAll();
  RefreshHover();
}

void CSchematicWnd::ResetZoomCommand() {
  m_view.ResetZoom();
  m_hoverActionIndex = -1;
  m_hoverActionRect = Gdiplus::RectF();
  RedrawAll();
  RefreshHover();
}

void CSchematicWnd::ZoomAboutCentre(float old) {
  const float g = m_view.GetGridSize();
  if (old <= 0.0f) old = g;
  Gdiplus::PointF s;
  m_view.GetScroll(s);
  const Gdiplus::RectF client = GetClientRectF();
  const float cx = s.X + client.Width / 2 + client.X, cy = s.Y + client.Height / 2 + client.Y;
  Gdiplus::PointF keep(cx * g / old, cy * g / old);
  if (!m_view.GetSelection().empty()) {
    const Gdiplus::RectF b = m_view.GetSelectionBounds(false, true, false);
    keep = Gdiplus::PointF(b.X + b.Width / 2, b.Y + b.Height / 2);
  }
  m_view.SetScroll(keep.X - (cx - s.X), keep.Y - (cy - s.Y), true);
  RedrawAll();
}

// --- Messages ------------------------------------------------------------------------------------

bool CSchematicWnd::PreTranslateMessage(Window& window, const Message& message) {
  // F10 reaches the key handlers as a plain key instead of opening a menu.
  if ((message.message == WM_SYSKEYDOWN || message.message == WM_SYSKEYUP) && message.wParam == kF10) {
    window.SendMessage(message.message - 4, message.wParam, message.lParam);
    return true;
  }
  if (m_toolTip) m_toolTip->RelayEvent(message);
  return false;
}

bool CSchematicWnd::OnMessage(Window& window, const Message& m, LRESULT* result) {
  const CPoint point = m.point;
  const UINT keys = static_cast<UINT>(m.wParam);
  switch (m.message) {
    case WM_CREATE:
      *result = OnCreate(window);
      return true;
    case kToolboxSelectionMessage:
      m_toolboxSelectionPending = false;
      ShowSelectionInToolbox();
      return true;
    case WM_DESTROY:
      OnDestroy();
      return false;
    case WM_SIZE:
      OnSize(LOWORD(static_cast<uintptr_t>(m.lParam)), HIWORD(static_cast<uintptr_t>(m.lParam)));
      return false;
    case WM_TIMER:
      OnTimer(m.wParam);
      return true;
    case WM_ERASEBKGND:
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
      OnMouseMoveDispatch(keys, point.x, point.y, true);
      return true;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return true;
    case WM_MOUSEWHEEL:
      // The wheel's position comes in screen coordinates.
      if (OnMouseWheel(LOWORD(m.wParam), GET_WHEEL_DELTA_WPARAM(m.wParam), CPoint(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)))) {
        *result = 1;
        return true;
      }
      return false;
    case WM_SETCURSOR:
      // Over the window itself the cursor is the one the pointer feedback chose last.
      if (reinterpret_cast<Window*>(m.wParam) == &window) {
        ::SetCursor(GetFeedbackCursor());
        *result = 1;
        return true;
      }
      return false;
    case WM_NOTIFY:
      return OnNotify(m.wParam, m.lParam, result);
    case WM_CAPTURECHANGED:
      return false;
    case WM_LBUTTONDOWN:
      OnLButtonDown(keys, point);
      UpdatePointerFeedback(point);
      return true;
    case WM_LBUTTONUP:
      OnLButtonUp(keys, point);
      UpdatePointerFeedback(point);
      return true;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(keys, point);
      return true;
    case WM_MBUTTONDOWN:
      OnMButtonDown();
      return false;
    // The right button and drops (editor/input).
    case WM_RBUTTONDOWN:
      OnRButtonDown(keys, point);
      return false;
    case WM_RBUTTONUP:
      OnRButtonUp(keys, point);
      return false;
    case WM_RBUTTONDBLCLK:
      OnRButtonDblClk(keys, point);
      return false;
    case WM_FILEDRAG:
      if (m.lParam)
        m_dropTarget.OnExternalDrag(window, static_cast<FileDragStep>(m.wParam), *reinterpret_cast<const FileDragInfo*>(m.lParam));
      return true;
    // The keys (editor/input/SchematicWndKeys.cpp): repeat count and key flags from the key data.
    case WM_KEYDOWN:
      return OnKeyDown(keys, LOWORD(static_cast<uintptr_t>(m.lParam)), HIWORD(static_cast<uintptr_t>(m.lParam)));
    case WM_KEYUP:
      return OnKeyUp(keys, LOWORD(static_cast<uintptr_t>(m.lParam)), HIWORD(static_cast<uintptr_t>(m.lParam)));
    case WM_SETFOCUS:
      OnSetFocus(reinterpret_cast<Window*>(m.wParam));
      return false;
    case WM_KILLFOCUS:
      OnKillFocus();
      return false;
    case WM_VSCROLL:
      return !IsEditorRunMode();
    case WM_HSCROLL:
      OnHScroll(static_cast<int>(LOWORD(m.wParam)), static_cast<int>(static_cast<int16_t>(HIWORD(m.wParam))));
      return true;
    case WM_COMMAND:
      switch (LOWORD(m.wParam)) {
        case kDeleteHoveredLink:
        case kRemoveBendPoint:
        case kInsertBendPoint:
        case kRemoveAllBendPoints:
        case kToggleStraight:
          RunLinkCommand(LOWORD(m.wParam));
          RefreshPointerFeedback();
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

void CSchematicWnd::OnHScroll(int code, int position) {
  if (!IsEditorRunMode() || !Window::IsWindow(m_hWnd)) return;
  const float g = m_view.GetGridSize();
  const float width = static_cast<float>(m_hWnd->GetClientRect().Width()) / g;
  Gdiplus::PointF s;
  m_view.GetScroll(s);
  float step = 0.0f;
  switch (code) {
    case SB_LINELEFT: step = -1.0f; break;
    case SB_LINERIGHT: step = 1.0f; break;
    case SB_PAGELEFT: step = -width; break;
    case SB_PAGERIGHT: step = width; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: step = (static_cast<float>(position) - s.X) / g; break;
    default: break;
  }
  m_view.SetScrollFrom(s, Gdiplus::PointF(step, 0.0f));
  RedrawAll();
}
