#include "platform/ui/transfer/DragDrop.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"

namespace {

// Registered targets (UI thread). Entries of windows that are gone are dropped as they are met.
std::vector<std::pair<Window*, IDropTarget*>>& Targets() {
  static auto* targets = new std::vector<std::pair<Window*, IDropTarget*>>;
  return *targets;
}

void PruneTargets() {
  auto& targets = Targets();
  targets.erase(std::remove_if(targets.begin(), targets.end(), [](const auto& t) { return !Window::IsWindow(t.first); }),
                targets.end());
}

// The registered window at or above a window, as the pointer finds targets.
Window* TargetWindowAt(Window* under, IDropTarget** target) {
  for (Window* w = under; w; w = w->GetParent()) {
    for (const auto& [window, t] : Targets()) {
      if (window == w) {
        *target = t;
        return w;
      }
    }
  }
  *target = nullptr;
  return nullptr;
}

// The drag in progress: holds the mouse through an off-screen pop-up of its own, follows the
// pointer from target to target and ends on the left button's release or on Escape.
class DragTracker : public IWindowHandler {
 public:
  DragTracker(const DragData& data, DROPEFFECT allowed) : m_data(data), m_allowed(allowed) {}

  bool OnMessage(Window&, const Message& m, LRESULT* result) override {
    *result = 0;
    switch (m.message) {
      case WM_MOUSEMOVE:
        Update();
        return true;
      case WM_LBUTTONUP:
        Drop();
        return true;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_MBUTTONDOWN:
      case WM_MBUTTONUP:
        return true;
      default:
        return false;
    }
  }

  // The keys held, as the targets hear them.
  static UINT KeyState() {
    const WindowSystem& system = WindowSystem::Instance();
    UINT state = MK_LBUTTON;
    if (system.IsKeyDown(VK_CONTROL)) state |= MK_CONTROL;
    if (system.IsKeyDown(VK_SHIFT)) state |= MK_SHIFT;
    return state;
  }

  // Finds the target under the pointer and asks it for the effect; the cursor shows it.
  void Update() {
    if (m_finished) return;
    WindowSystem& system = WindowSystem::Instance();
    const CPoint screen = system.GetCursorPos();
    IDropTarget* target = nullptr;
    Window* window = TargetWindowAt(system.WindowFromPoint(screen), &target);
    if (!Window::IsWindow(m_window)) m_window = nullptr, m_target = nullptr;
    const UINT keys = KeyState();
    DROPEFFECT asked = DROPEFFECT_NONE;
    if (window != m_window || target != m_target) {
      if (m_target) m_target->OnDragLeave(*m_window);
      m_window = window;
      m_target = target;
      if (m_target) asked = m_target->OnDragEnter(*m_window, m_data, keys, m_window->ScreenToClient(screen));
    } else if (m_target) {
      asked = m_target->OnDragOver(*m_window, m_data, keys, m_window->ScreenToClient(screen));
    }
    m_effect = Allowed(asked, keys);
    ::SetCursor(m_effect == DROPEFFECT_NONE ? IDC_NO : m_effect == DROPEFFECT_COPY ? IDC_CROSS : IDC_ARROW);
  }

  void Drop() {
    if (m_finished) return;
    Update();
    m_finished = true;
    if (!m_target || !Window::IsWindow(m_window)) return;
    if (m_effect == DROPEFFECT_NONE) {
      m_target->OnDragLeave(*m_window);
      return;
    }
    const CPoint point = m_window->ScreenToClient(WindowSystem::Instance().GetCursorPos());
    if (!m_target->OnDrop(*m_window, m_data, m_effect, point)) m_effect = DROPEFFECT_NONE;
    m_dropped = true;
  }

  void Cancel() {
    if (m_finished) return;
    m_finished = true;
    if (m_target && Window::IsWindow(m_window)) m_target->OnDragLeave(*m_window);
    m_effect = DROPEFFECT_NONE;
  }

  bool Finished() const { return m_finished; }
  DROPEFFECT Result() const { return m_dropped ? m_effect : DROPEFFECT_NONE; }

 private:
  // One effect the source allows: with both copy and move open, Ctrl chooses the copy.
  DROPEFFECT Allowed(DROPEFFECT asked, UINT keys) const {
    const DROPEFFECT open = asked & m_allowed & (DROPEFFECT_COPY | DROPEFFECT_MOVE);
    if (open == (DROPEFFECT_COPY | DROPEFFECT_MOVE)) return (keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    return open;
  }

  const DragData& m_data;
  DROPEFFECT m_allowed;
  Window* m_window = nullptr;
  IDropTarget* m_target = nullptr;
  DROPEFFECT m_effect = DROPEFFECT_NONE;
  bool m_finished = false;
  bool m_dropped = false;
};

}  // namespace

void RegisterDropTarget(Window* window, IDropTarget* target) {
  PruneTargets();
  auto& targets = Targets();
  targets.erase(std::remove_if(targets.begin(), targets.end(), [window](const auto& t) { return t.first == window; }),
                targets.end());
  if (target && Window::IsWindow(window)) targets.emplace_back(window, target);
}

DROPEFFECT DoDragDrop(const DragData& data, DROPEFFECT allowed) {
  UiLoop& loop = UiLoop::Instance();
  if (!loop.IsRunning() || !loop.IsUiThread()) return DROPEFFECT_NONE;
  PruneTargets();
  WindowSystem& system = WindowSystem::Instance();
  DragTracker tracker(data, allowed);
  // The mouse goes to a pop-up of ours just off the screen: shown, so that the window system
  // lets it hold the pointer, and never under it.
  WindowCreateParams params;
  params.rect = CRect(-10, -10, -9, -9);
  params.popup = true;
  // Owned by the source's top-level window, so that its coordinates are the source's (inside a
  // host's window too).
  Window* source = system.GetCapture() ? system.GetCapture() : system.GetFocus();
  params.owner = source ? source->GetTopLevel() : nullptr;
  Window* holder = Window::Create(params, &tracker);
  if (!holder) return DROPEFFECT_NONE;
  system.SetCapture(holder);
  // Keys steer the drag and reach nobody else meanwhile: Escape cancels, Ctrl and Shift change
  // the effect.
  const WindowSystem::KeyboardHook previousHook = system.GetKeyboardHook();
  system.SetKeyboardHook([&tracker](UINT virtualKey, LPARAM keyData) {
    const bool down = (static_cast<uint32_t>(keyData) & (1u << 31)) == 0;
    if (virtualKey == VK_ESCAPE && down) tracker.Cancel();
    if (virtualKey == VK_CONTROL || virtualKey == VK_SHIFT) tracker.Update();
    return true;
  });
  tracker.Update();
  // A drag started after the button was already let go has nothing to wait for.
  if (!system.IsKeyDown(1)) tracker.Drop();
  loop.RunModal([&] {
    if (!tracker.Finished() && (!Window::IsWindow(holder) || system.GetCapture() != holder)) tracker.Cancel();
    return tracker.Finished();
  });
  if (!tracker.Finished()) tracker.Cancel();  // nothing could end it
  system.SetKeyboardHook(previousHook);
  if (system.GetCapture() == holder) system.ReleaseCapture();
  if (Window::IsWindow(holder)) holder->Destroy();
  ::SetCursor(IDC_ARROW);
  return tracker.Result();
}
