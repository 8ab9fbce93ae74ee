/*
 * Keeps a tree of windows whose pixels live in memory, with a replaceable back end that shows
 * them. Input enters through the WindowSystem dispatch methods, which pick a target window, and
 * reaches its handler through SendMessage. Invalidate just records dirty areas; the UI loop's idle
 * round calls PaintAll, which draws them into the top-level window's bitmap and hands the result
 * to the back end. A handler may destroy windows while it runs, so IsWindow is asked again after
 * calls into handlers, and destroyed objects wait in a graveyard until PaintAll clears it. The
 * window lists, focus and capture have no lock and belong to the UI thread.
 */
#include "platform/ui/window/Window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>

#include "platform/base/DebugOutput.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/window/ScrollBars.h"
#include "platform/ui/window/Timers.h"
#include "platform/ui/window/UiLoop.h"

namespace {

// The back end without a window system: surfaces stay in memory, nothing is shown.
class HeadlessBackend : public IWindowBackend {
 public:
  // Back-end calls that are not overridden here, such as OnTitleChanged and WarpPointer, fall to
  // the interface's own defaults.
  void OnCreateTopLevel(Window*) override {}
  void OnDestroyTopLevel(Window*) override {}
  void OnShowTopLevel(Window*, bool) override {}
  void OnMoveTopLevel(Window*, const CRect&) override {}
  void Present(Window*, Gdiplus::Bitmap&, const CRect&) override {}
  void OnCursorChanged(CursorId) override {}
  void OnCaptureChanged(Window*) override {}
};

// Stands in whenever no back end is set, so Backend() has an object to return and callers need no
// null check.
HeadlessBackend g_headless;

// A handler's exception stops at the window layer: the message counts as handled and the fault is
// written to the debug output, so the host's call into us returns normally.
void ReportHandlerFault(const char* stage, UINT message, const char* what) {
  // snprintf cuts the text to the buffer; the exception's own text is appended outside it and may
  // be of any length.
  char head[64];
  std::snprintf(head, sizeof head, "Window message 0x%04X (%s): ", message, stage);
  DebugOutput(std::string(head) + "exception: " + what + "\r\n");
}

// Runs the call and answers whether it finished without throwing. On false, results the call was
// to fill in may be unset, so callers take a fixed way out instead of reading them.
template <typename Call>
bool GuardHandler(const char* stage, UINT message, Call&& call) {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    ReportHandlerFault(stage, message, e.what());
  } catch (...) {
    ReportHandlerFault(stage, message, "unknown");
  }
  return false;
}

// Rectangles that do not overlap give an empty one, which callers test with IsRectEmpty.
CRect Intersect(const CRect& a, const CRect& b) {
  CRect r;
  r.IntersectRect(a, b);
  return r;
}

}  // namespace

// ---- Window ----

Window* Window::Create(const WindowCreateParams& params, IWindowHandler* handler) {
  WindowSystem& system = WindowSystem::Instance();
  // A dead parent fails the creation, while a dead owner or transient window further down is
  // merely dropped.
  if (params.parent && !IsWindow(params.parent)) return nullptr;
  std::unique_ptr<Window> owned(new Window());
  Window* w = owned.get();
  w->m_title = params.title;
  w->m_rect = params.rect;
  w->m_rect.NormalizeRect();
  w->m_parent = params.parent;
  w->m_handler = handler;
  w->m_id = params.id;
  // Native parent, pop-up state, owner and transient link apply to windows without a parent; for a
  // child they are cleared, whatever the parameters say.
  w->m_nativeParent = params.parent ? 0 : params.nativeParent;
  w->m_popup = !params.parent && params.popup;
  w->m_owner = w->m_popup && IsWindow(params.owner) ? params.owner : nullptr;
  w->m_transientFor = !params.parent && !w->m_popup && IsWindow(params.transientFor) ? params.transientFor : nullptr;
  w->m_shown = params.visible;
  w->m_background = params.background;
  w->m_cursor = params.cursor;
  // Registration comes before WM_CREATE: SendMessage drops messages to a window that is not in the
  // live set, and the handler may already create children or start painting.
  system.m_live.push_back(std::move(owned));
  system.m_liveSet.insert(w);
  system.AttachToUiLoop();
  if (w->m_parent) {
    w->m_parent->m_children.push_back(w);
  } else {
    // The end of the list is the top of the stacking order, so a new window lies over the earlier
    // ones.
    system.m_topLevel.push_back(w);
    system.Backend()->OnCreateTopLevel(w);
  }
  w->SendMessage(WM_CREATE);
  // The WM_CREATE or WM_SIZE handler may destroy the window, hence the check before each further
  // step and the null result at the end.
  if (IsWindow(w)) w->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->m_rect.Width(), w->m_rect.Height()));
  if (IsWindow(w)) w->Invalidate();
  return IsWindow(w) ? w : nullptr;
}

// The set lookup must come first: it compares the pointer without reading through it, so a pointer
// to a freed window ends there and m_destroyed is not touched.
bool Window::IsWindow(const Window* window) {
  if (!window) return false;
  return WindowSystem::Instance().m_liveSet.count(window) != 0 && !window->m_destroyed;
}

// Tears down the whole subtree, then unlinks this window from its parent or from the top-level
// list. The object itself still exists here, held by the graveyard, so its fields can be read
// after DestroyTree.
void Window::Destroy() {
  if (!IsWindow(this)) return;
  DestroyTree();
  WindowSystem& system = WindowSystem::Instance();
  if (m_parent) {
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // m_rect is in the parent's coordinates, so it names exactly the area the parent has to
    // repaint.
    if (m_shown && IsWindow(m_parent)) m_parent->Invalidate(&m_rect);
  } else {
    system.m_topLevel.erase(std::remove(system.m_topLevel.begin(), system.m_topLevel.end(), this), system.m_topLevel.end());
    system.Backend()->OnDestroyTopLevel(this);
  }
  m_parent = nullptr;
}

void Window::DestroyOwnedPopups() {
  // Works on a copy, because Destroy erases from m_topLevel and would upset a loop over the list
  // itself.
  std::vector<Window*> tops = WindowSystem::Instance().m_topLevel;
  for (Window* top : tops) {
    if (top->m_owner == this && IsWindow(top)) top->Destroy();
  }
}

// Order matters: children are torn down before this window gets WM_DESTROY, and the window still
// counts as live during that message. Only afterwards is it marked destroyed and forgotten, so
// later messages to it are dropped.
void Window::DestroyTree() {
  // Pop-ups owned by this window go first, and again after WM_DESTROY in case its handler made one.
  DestroyOwnedPopups();
  // A copy again, since a child's WM_DESTROY handler may change the list. Children are not
  // unlinked one by one; the list is cleared as a whole.
  std::vector<Window*> children = m_children;
  for (Window* child : children) {
    if (IsWindow(child)) child->DestroyTree();
  }
  m_children.clear();
  SendMessage(WM_DESTROY);
  DestroyOwnedPopups();
  KillWindowTimers(this);
  ForgetScrollBars(this);
  // The object is freed later (a handler may still be running on it); its pixels go now, unless
  // a drawing into them is under way.
  if (m_paintDepth == 0) m_surface.reset();
  m_destroyed = true;
  WindowSystem::Instance().Forget(this);
}

// Gives the window itself when it has no parent.
Window* Window::GetTopLevel() {
  Window* w = this;
  while (w->m_parent) w = w->m_parent;
  return w;
}

// Searches direct children only, in creation order; with duplicate ids the oldest child wins.
Window* Window::GetDlgItem(UINT id) const {
  for (Window* child : m_children) {
    if (child->m_id == id) return child;
  }
  return nullptr;
}

// Applies to plain top-level windows. The new value is stored before the back end is asked, so it
// can read it from the window, and is put back if the back end refuses.
bool Window::SetNativeParent(uintptr_t nativeParent) {
  if (m_parent || m_popup) return false;
  const uintptr_t old = m_nativeParent;
  m_nativeParent = nativeParent;
  if (WindowSystem::Instance().Backend()->OnReparentTopLevel(this)) return true;
  m_nativeParent = old;
  return false;
}

void Window::Show(bool show) {
  if (m_shown == show) return;
  m_shown = show;
  SendMessage(WM_SHOWWINDOW, show ? 1 : 0);
  // The WM_SHOWWINDOW handler may have destroyed the window.
  if (!IsWindow(this)) return;
  if (!m_parent) WindowSystem::Instance().Backend()->OnShowTopLevel(this, show);
  if (show) {
    Invalidate();
  } else if (m_parent) {
    m_parent->Invalidate(&m_rect);
  }
  if (!show) {
    WindowSystem& system = WindowSystem::Instance();
    // Walks up from the focused window: if this window is met on the way, the focus lies in the
    // hidden subtree and is cleared.
    for (Window* w = system.m_focus; w; w = w->m_parent) {
      if (w == this) {
        system.SetFocus(nullptr);
        break;
      }
    }
  }
}

// A shown child of a hidden parent is not visible, so every ancestor is checked.
bool Window::IsVisible() const {
  for (const Window* w = this; w; w = w->m_parent) {
    if (!w->m_shown) return false;
  }
  return true;
}

void Window::Enable(bool enable) {
  if (m_enabled == enable) return;
  m_enabled = enable;
  // A top-level window disabled under a modal window hides the pop-ups shown for it (a tooltip
  // must not stay over the dialog); menus and lists close on their own as the focus goes.
  if (!enable && !m_parent) {
    // Hiding sends messages whose handlers may create or destroy windows, so the loop runs over a
    // copy of the list.
    std::vector<Window*> tops = WindowSystem::Instance().m_topLevel;
    for (Window* top : tops) {
      Window* owner = top->m_owner;
      if (IsWindow(top) && top->m_shown && IsWindow(owner) && owner->GetTopLevel() == this) top->Show(false);
    }
  }
  SendMessage(WM_ENABLE, enable ? 1 : 0);
}

void Window::SetTitle(const std::string& title) {
  if (m_title == title) return;
  m_title = title;
  if (!m_parent) WindowSystem::Instance().Backend()->OnTitleChanged(this);
}

void Window::SetShape(std::vector<CRect> rects) {
  m_shape = std::move(rects);
  if (!m_parent) WindowSystem::Instance().Backend()->OnShapeTopLevel(this);
}

void Window::Move(const CRect& rect) { MoveTo(rect, true); }

// Takes over a position without passing it back to the back end for a top-level window, so a
// placement the back end reports is not answered with another move request.
void Window::NotePlaced(const CRect& rect) { MoveTo(rect, m_parent != nullptr); }

void Window::MoveTo(const CRect& rect, bool tellBackend) {
  CRect r = rect;
  r.NormalizeRect();
  CRect old = m_rect;
  // An unchanged rectangle sends no messages and repaints nothing, which also ends a chain of
  // handlers setting the same place again.
  if (r == old) return;
  m_rect = r;
  if (m_parent) {
    // The old area is exposed in the parent. The new one is covered by this window's own
    // Invalidate at the end.
    m_parent->Invalidate(&old);
  } else if (tellBackend) {
    WindowSystem::Instance().Backend()->OnMoveTopLevel(this, r);
  }
  // WM_MOVE and WM_SIZE go out separately, each only if its part changed; moving (0,0,50,20) to
  // (10,0,60,20) sends WM_MOVE alone.
  if (old.TopLeft() != r.TopLeft()) SendMessage(WM_MOVE, 0, MAKELPARAM(r.left, r.top));
  if (IsWindow(this) && old.Size() != r.Size()) SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.Width(), r.Height()));
  if (IsWindow(this)) Invalidate();
}

// A child's rectangle is relative to its parent and a top-level one to the screen, so adding all
// origins gives screen coordinates. With the top-level window at (100,100) and a child at (10,20),
// the child's (0,0) becomes (110,120).
CPoint Window::ClientToScreen(CPoint p) const {
  for (const Window* w = this; w; w = w->m_parent) p = p + w->m_rect.TopLeft();
  return p;
}

CPoint Window::ScreenToClient(CPoint p) const {
  for (const Window* w = this; w; w = w->m_parent) p = p - w->m_rect.TopLeft();
  return p;
}

CRect Window::GetWindowRect() const {
  CPoint tl = ClientToScreen(CPoint(0, 0));
  return CRect(tl.x, tl.y, tl.x + m_rect.Width(), tl.y + m_rect.Height());
}

// Stops short of the top-level window's own origin, unlike ClientToScreen: the child in the
// example there gets (10,20), its place in the shared bitmap.
CPoint Window::OffsetInTopLevel() const {
  CPoint p(0, 0);
  for (const Window* w = this; w->m_parent; w = w->m_parent) p = p + w->m_rect.TopLeft();
  return p;
}

// Clips by the rectangles of all ancestors. Siblings lying over the window are not taken into
// account.
CRect Window::VisibleRectInTopLevel() const {
  CPoint off = OffsetInTopLevel();
  CRect r(off.x, off.y, off.x + m_rect.Width(), off.y + m_rect.Height());
  for (const Window* w = m_parent; w; w = w->m_parent) {
    CPoint o = w->OffsetInTopLevel();
    r = Intersect(r, CRect(o.x, o.y, o.x + w->m_rect.Width(), o.y + w->m_rect.Height()));
  }
  return r;
}

// A null rectangle means the whole client area. Nothing is drawn here; the area waits for PaintAll
// or UpdateWindow.
void Window::Invalidate(const CRect* rect) {
  CRect area = rect ? Intersect(*rect, GetClientRect()) : GetClientRect();
  if (area.IsRectEmpty()) return;
  InvalidateTree(area);
}

void Window::InvalidateTree(const CRect& area) {
  // One bounding rectangle is kept, not a list: (0,0,10,10) and (90,90,100,100) together make
  // (0,0,100,100) dirty.
  m_dirty.UnionRect(m_dirty, area);
  // Children drawn over the area paint again after this window.
  for (Window* child : m_children) {
    CRect inChild = Intersect(area, child->m_rect);
    if (inChild.IsRectEmpty()) continue;
    inChild.OffsetRect(-child->m_rect.left, -child->m_rect.top);
    child->InvalidateTree(inChild);
  }
}

void Window::EnsureSurface() {
  // A bitmap needs at least one pixel each way, so an empty window still gets a 1 by 1 surface.
  int w = std::max(1, m_rect.Width()), h = std::max(1, m_rect.Height());
  if (m_surface && static_cast<int>(m_surface->GetWidth()) == w && static_cast<int>(m_surface->GetHeight()) == h) return;
  m_surface = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppPARGB);
  // A new bitmap holds none of the old pixels, so this window and its whole subtree must be drawn
  // again.
  m_dirty = GetClientRect();
  for (Window* child : m_children) child->InvalidateTree(child->GetClientRect());
}

void Window::PaintDirty() {
  // A hidden window keeps its dirty area, so it is painted once it becomes visible.
  if (m_dirty.IsRectEmpty() || !IsVisible()) return;
  Window* top = GetTopLevel();
  top->EnsureSurface();
  // Read after EnsureSurface, which may have widened the dirty area to the whole window. It is
  // cleared before the handler runs, so anything invalidated during OnPaint stays for the next
  // round.
  CRect dirty = m_dirty;
  m_dirty = CRect();
  CPoint off = OffsetInTopLevel();
  CRect dirtyInTop = dirty;
  dirtyInTop.OffsetRect(off.x, off.y);
  dirtyInTop = Intersect(dirtyInTop, VisibleRectInTopLevel());
  if (dirtyInTop.IsRectEmpty()) return;
  // While this count is above zero, DestroyTree leaves the bitmap in place, since the Graphics
  // object below still draws into it.
  ++top->m_paintDepth;
  {
    Gdiplus::Graphics g(top->m_surface.get());
    g.SetClip(Gdiplus::Rect(dirtyInTop.left, dirtyInTop.top, dirtyInTop.Width(), dirtyInTop.Height()));
    // Lets the handler draw in its own client coordinates. The clip was set before the shift and
    // so is in top-level coordinates.
    g.TranslateTransform(static_cast<Gdiplus::REAL>(off.x), static_cast<Gdiplus::REAL>(off.y));
    CRect dirtyInClient = dirtyInTop;
    dirtyInClient.OffsetRect(-off.x, -off.y);
    if (m_background != 0) {
      Gdiplus::SolidBrush erase{Gdiplus::Color(m_background)};
      // Copy mode replaces the old pixels, alpha included; blending a translucent background would
      // let the previous content show through.
      g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
      g.FillRectangle(&erase, static_cast<Gdiplus::REAL>(dirtyInClient.left), static_cast<Gdiplus::REAL>(dirtyInClient.top),
                      static_cast<Gdiplus::REAL>(dirtyInClient.Width()), static_cast<Gdiplus::REAL>(dirtyInClient.Height()));
      g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    }
    if (m_handler) GuardHandler("paint", WM_PAINT, [&] { m_handler->OnPaint(*this, g, dirtyInClient); });
  }
  // Reached even when OnPaint throws, because GuardHandler catches the exception.
  --top->m_paintDepth;
  if (!IsWindow(top)) return;
  PaintCaretOver(this, *top->m_surface, dirtyInTop, off);
  if (IsWindow(top)) WindowSystem::Instance().Backend()->Present(top, *top->m_surface, dirtyInTop);
}

void Window::UpdateWindow() {
  if (!IsWindow(this)) return;
  // Parents first, so that children draw over them.
  std::vector<Window*> order{GetTopLevel()};
  // Goes level by level while the list grows, so it uses an index: push_back may move the
  // elements. Later siblings paint later and thus lie on top, matching the reverse search in
  // WindowFromPoint.
  for (size_t i = 0; i < order.size(); ++i) {
    Window* w = order[i];
    if (!IsWindow(w)) continue;
    w->PaintDirty();
    for (Window* child : w->m_children) order.push_back(child);
  }
}

// Calls the handler directly and, if it does not handle the message, applies the defaults below.
// The result is 0 for a dead window or a handler that threw, and in both cases the defaults are
// skipped.
LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(this) && message != WM_DESTROY) return 0;
  Message m;
  m.hwnd = this;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) m.point = CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  LRESULT result = 0;
  IWindowHandler* handler = m_handler;
  if (handler) {
    bool handled = false;
    if (!GuardHandler("handler", message, [&] { handled = handler->OnMessage(*this, m, &result); })) return 0;
    if (handled) return result;
  }
  // Default handling. The window may be gone after its handler ran.
  if (!IsWindow(this)) return 0;
  switch (message) {
    case WM_CLOSE:
      Destroy();
      return 0;
    case WM_SETCURSOR:
      ::SetCursor(m_cursor);
      return 1;
    case WM_MOUSEWHEEL:
      // An unhandled wheel message climbs from parent to parent until a handler takes it or the
      // top is reached.
      return m_parent ? m_parent->SendMessage(message, wParam, lParam) : 0;
    default:
      return 0;
  }
}

namespace {
std::atomic<int> g_postedNotifications{0};
}  // namespace

void Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = this;
  // A posted notification counts as waiting until it runs or the loop drops it.
  std::shared_ptr<void> waiting;
  if (message == WM_NOTIFY) {
    ++g_postedNotifications;
    // The shared pointer holds no object and serves for its deleter alone, which runs when the
    // last copy of the posted function goes, whether it ran or was dropped.
    waiting = std::shared_ptr<void>(nullptr, [](void*) { --g_postedNotifications; });
  }
  UiLoop::Instance().Post([self, message, wParam, lParam, waiting]() mutable {
    // Released before delivery, so that the handler no longer finds this notification counted as
    // waiting.
    waiting.reset();
    if (IsWindow(self)) self->SendMessage(message, wParam, lParam);
  });
}

bool Window::IsNotificationPosted() { return g_postedNotifications.load() > 0; }

LRESULT Window::Notify(UINT code, Window* target) {
  Window* to = target ? target : m_parent;
  if (!IsWindow(to)) return 0;
  // The header lives on this stack frame, so the receiver may use the pointer only until
  // SendMessage returns.
  NMHDR header{this, m_id, code};
  return to->SendMessage(WM_NOTIFY, m_id, reinterpret_cast<LPARAM>(&header));
}

UINT_PTR Window::SetTimer(UINT_PTR id, UINT elapseMs) { return ::SetTimer(this, id, elapseMs, nullptr); }

bool Window::KillTimer(UINT_PTR id) { return ::KillTimer(this, id); }

// Copies the window's part of the top-level bitmap, so children and anything else drawn over it
// are included.
std::unique_ptr<Gdiplus::Bitmap> Window::Snapshot() {
  if (!IsWindow(this)) return nullptr;
  UpdateWindow();
  Window* top = GetTopLevel();
  // A hidden window is skipped by painting and may have no surface yet, and a handler may have
  // resized the window; the surface is made to fit and the tree painted once more.
  top->EnsureSurface();
  top->UpdateWindow();
  CPoint off = OffsetInTopLevel();
  std::unique_ptr<Gdiplus::Bitmap> shot = std::make_unique<Gdiplus::Bitmap>(std::max(1, m_rect.Width()),
                                                                            std::max(1, m_rect.Height()),
                                                                            Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(shot.get());
  g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
  CRect visible = VisibleRectInTopLevel();
  // A handler may have destroyed the window while it was brought up to date: nothing to copy then.
  if (!visible.IsRectEmpty() && top->m_surface) {
    // The target is shifted by what is clipped off: for a child at x = -5 the visible part starts
    // at 0, so it is drawn at x = 5 in the shot.
    g.DrawImage(top->m_surface.get(),
                Gdiplus::RectF(static_cast<Gdiplus::REAL>(visible.left - off.x), static_cast<Gdiplus::REAL>(visible.top - off.y),
                               static_cast<Gdiplus::REAL>(visible.Width()), static_cast<Gdiplus::REAL>(visible.Height())),
                static_cast<Gdiplus::REAL>(visible.left), static_cast<Gdiplus::REAL>(visible.top),
                static_cast<Gdiplus::REAL>(visible.Width()), static_cast<Gdiplus::REAL>(visible.Height()), Gdiplus::UnitPixel);
  }
  return shot;
}

bool Window::SaveSnapshotPng(const std::string& path) {
  std::unique_ptr<Gdiplus::Bitmap> shot = Snapshot();
  return shot && shot->SavePng(path) == Gdiplus::Ok;
}

// ---- WindowSystem ----

WindowSystem& WindowSystem::Instance() {
  static WindowSystem system;
  return system;
}

// Ownership stays with the caller; null brings back the headless back end.
IWindowBackend* WindowSystem::SetBackend(IWindowBackend* backend) {
  IWindowBackend* previous = m_backend;
  m_backend = backend;
  return previous;
}

IWindowBackend* WindowSystem::Backend() const { return m_backend ? m_backend : &g_headless; }

// Returns the window that had the focus before. A dead window is refused and leaves the focus as
// it is.
Window* WindowSystem::SetFocus(Window* window) {
  if (window && !Window::IsWindow(window)) return m_focus;
  Window* previous = m_focus;
  if (previous == window) return previous;
  // Set before any message goes out, so handlers already see the new focus. A WM_KILLFOCUS handler
  // may move it again or destroy the new window, so WM_SETFOCUS is sent only if neither happened.
  m_focus = window;
  if (Window::IsWindow(previous)) previous->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(window));
  if (Window::IsWindow(window) && m_focus == window) window->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(previous));
  return previous;
}

Window* WindowSystem::SetCapture(Window* window) {
  if (window && !Window::IsWindow(window)) return m_capture;
  Window* previous = m_capture;
  if (previous == window) return previous;
  m_capture = window;
  Backend()->OnCaptureChanged(window);
  if (Window::IsWindow(previous)) previous->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  // The leave message is held back while the tracked window has the capture, so it is checked on
  // release. m_capture is read anew because the WM_CAPTURECHANGED handler may have taken the
  // capture again.
  if (!m_capture) CheckMouseLeave(WindowFromPoint(m_cursorPos));
  return previous;
}

void WindowSystem::TrackMouseLeave(Window* window) {
  m_leaveTracked = Window::IsWindow(window) ? window : nullptr;
}

void WindowSystem::CheckMouseLeave(Window* under) {
  Window* tracked = m_leaveTracked;
  if (!tracked) return;
  if (!Window::IsWindow(tracked)) {
    m_leaveTracked = nullptr;
    return;
  }
  if (under == tracked || m_capture == tracked) return;
  // Tracking ends with one message. It is cleared before sending, so the handler can ask for
  // tracking again.
  m_leaveTracked = nullptr;
  tracked->SendMessage(WM_MOUSELEAVE);
}

void WindowSystem::DispatchPointerLeft(Window* topLevel, CPoint screen) {
  m_cursorPos = screen;
  Window* under = WindowFromPoint(screen);
  // The back end knows better than our rectangles: the pointer is no longer over that window.
  if (under && under->GetTopLevel() == topLevel) under = nullptr;
  CheckMouseLeave(under);
}

std::vector<Window*> WindowSystem::TopLevelWindows() const { return m_topLevel; }

Window* WindowSystem::WindowFromPoint(CPoint screen) const {
  // Later windows lie on top.
  for (auto it = m_topLevel.rbegin(); it != m_topLevel.rend(); ++it) {
    Window* w = *it;
    // The topmost shown window containing the point decides; the search does not go on to windows
    // beneath it.
    if (!w->m_shown || !w->m_rect.PtInRect(screen)) continue;
    // A disabled top-level window (the owner of a modal dialog) takes no input, nor do its children.
    if (!w->m_enabled) return nullptr;
    CPoint p = screen - w->m_rect.TopLeft();
    for (;;) {
      Window* hit = nullptr;
      for (auto c = w->m_children.rbegin(); c != w->m_children.rend(); ++c) {
        if ((*c)->m_shown && (*c)->m_rect.PtInRect(p)) {
          hit = *c;
          break;
        }
      }
      // A disabled child ends the descent, so its enabled parent receives the input instead.
      if (!hit || !hit->m_enabled) break;
      p = p - hit->m_rect.TopLeft();
      w = hit;
    }
    return w->m_enabled ? w : nullptr;
  }
  return nullptr;
}

void WindowSystem::PaintAll() {
  // A handler may run a nested loop while painting. The inner call returns here, before the
  // graveyard is cleared, so windows the outer round still works on are not freed.
  if (m_painting) return;
  m_painting = true;
  std::vector<Window*> tops = m_topLevel;
  for (Window* top : tops) {
    if (Window::IsWindow(top)) top->UpdateWindow();
  }
  m_painting = false;
  m_graveyard.clear();
}

void WindowSystem::AttachToUiLoop() {
  // Called for every new window but registers once; handler numbers start at 1, so 0 can mean not
  // attached.
  if (m_idleHandle != 0) return;
  m_idleHandle = UiLoop::Instance().AddIdleHandler([this] { PaintAll(); });
}

// Drops the references to a dying window without sending it focus, capture or leave messages; it
// is already marked destroyed and would not receive them.
void WindowSystem::Forget(Window* window) {
  m_liveSet.erase(window);
  if (m_focus == window) m_focus = nullptr;
  if (m_leaveTracked == window) m_leaveTracked = nullptr;
  if (m_capture == window) {
    m_capture = nullptr;
    Backend()->OnCaptureChanged(nullptr);
  }
  for (auto it = m_live.begin(); it != m_live.end(); ++it) {
    if (it->get() == window) {
      // Ownership moves to the graveyard instead of ending here, because the caller and handlers
      // further up still use the object.
      m_graveyard.push_back(std::move(*it));
      m_live.erase(it);
      break;
    }
  }
}

void WindowSystem::SetCursorPos(CPoint screen) {
  m_cursorPos = screen;
  Backend()->WarpPointer(screen);
}

void WindowSystem::DispatchMouse(UINT message, CPoint screen, UINT keyFlags, int wheelDelta) {
  m_cursorPos = screen;
  // The mouse buttons have key states too (virtual keys 1 and 2).
  constexpr UINT kLeftButtonKey = 1, kRightButtonKey = 2;
  // Button state is updated before delivery, so handlers asking IsKeyDown see the button of the
  // message they are handling.
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) m_keysDown.insert(kLeftButtonKey);
  if (message == WM_LBUTTONUP) m_keysDown.erase(kLeftButtonKey);
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) m_keysDown.insert(kRightButtonKey);
  if (message == WM_RBUTTONUP) m_keysDown.erase(kRightButtonKey);
  if (message == WM_MOUSEWHEEL) {
    Message m;
    // The wheel goes to the capture window, then the focus window, and only then to the one under
    // the pointer. Its position stays in screen coordinates, unlike the other mouse messages.
    m.hwnd = m_capture ? m_capture : (m_focus ? m_focus : WindowFromPoint(screen));
    m.message = WM_MOUSEWHEEL;
    m.wParam = MAKEWPARAM(static_cast<int>(keyFlags), wheelDelta);
    m.lParam = MAKELPARAM(screen.x, screen.y);
    m.point = screen;
    if (m_messageHook) m_messageHook(m);
    if (Window::IsWindow(m.hwnd)) m.hwnd->SendMessage(m.message, m.wParam, m.lParam);
    return;
  }
  Window* under = WindowFromPoint(screen);
  CheckMouseLeave(under);
  // Read after CheckMouseLeave, whose handler may change the capture or destroy the window found;
  // the next line catches the latter.
  Window* target = m_capture ? m_capture : under;
  if (!Window::IsWindow(target)) return;
  if (!m_capture && message == WM_MOUSEMOVE) {
    target->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, static_cast<int>(message)));
    if (!Window::IsWindow(target)) return;
  }
  CPoint p = target->ScreenToClient(screen);
  target->SendMessage(message, keyFlags, MAKELPARAM(p.x, p.y));
}

// Offers a key message to the handlers from the focus window up to its top-level ancestor. True
// means it must not be delivered, which includes the case that its window was destroyed on the
// way.
bool WindowSystem::PreTranslate(const Message& message) {
  for (Window* w = message.hwnd; w && Window::IsWindow(w); w = w->m_parent) {
    IWindowHandler* handler = w->m_handler;
    if (!handler) continue;
    bool consumed = false;
    // A handler that throws has consumed the message: it is not delivered half-handled.
    if (!GuardHandler("pre-translation", message.message, [&] { consumed = handler->PreTranslateMessage(*w, message); }))
      return true;
    if (consumed || !Window::IsWindow(message.hwnd)) return true;
  }
  return false;
}

void WindowSystem::SetForegroundWindow(Window* window) {
  if (!Window::IsWindow(window)) return;
  Backend()->TakeInputFocus(window->GetTopLevel());
}

bool WindowSystem::DispatchKey(UINT message, UINT virtualKey) {
  // A side's Alt key is held in the key state under its own code and VK_MENU, and delivered as
  // VK_MENU; VK_MENU going up lets both sides go.
  if (virtualKey == VK_LMENU || virtualKey == VK_RMENU) {
    if (message == WM_KEYUP || message == WM_SYSKEYUP)
      m_keysDown.erase(virtualKey);
    else
      m_keysDown.insert(virtualKey);
    virtualKey = VK_MENU;
  } else if (virtualKey == VK_MENU && (message == WM_KEYUP || message == WM_SYSKEYUP)) {
    m_keysDown.erase(VK_LMENU);
    m_keysDown.erase(VK_RMENU);
  }
  const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
  // Both values are taken before the key state changes below, so releasing Alt itself still counts
  // as a system key. Ctrl with Alt held gives ordinary key messages.
  const bool wasDown = m_keysDown.count(virtualKey) != 0;
  // Alt (alone or with other keys but Ctrl) makes system keys, as the platform does.
  const bool alt = (virtualKey == VK_MENU || m_keysDown.count(VK_MENU) != 0) && m_keysDown.count(VK_CONTROL) == 0;
  if (message == WM_KEYDOWN || message == WM_KEYUP) message = alt ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : message;
  if (up) {
    m_keysDown.erase(virtualKey);
  } else {
    m_keysDown.insert(virtualKey);
  }
  // Repeat count 1, bit 30 for a key that was already down, bit 31 for a release: a first press
  // gives 1, a repeated press 0x40000001 and the release of a held key 0xC0000001.
  uint32_t data = 1u | (wasDown ? 1u << 30 : 0u) | (up ? 1u << 31 : 0u);
  LPARAM keyData = static_cast<LPARAM>(static_cast<int32_t>(data));
  // A key press the hook swallows makes no characters either, as on the platform.
  if (m_keyboardHook && m_keyboardHook(virtualKey, keyData)) {
    // Remembered for DispatchChar, which may be called separately afterwards. A release leaves the
    // flag alone; the next press that gets through clears it.
    if (!up) m_keyDownSwallowed = true;
    return true;
  }
  if (!up) m_keyDownSwallowed = false;
  return DeliverKey(message, virtualKey, keyData);
}

// Sends the key press, then its characters, unless the hook or a handler took the press. A virtual
// key of 0 sends characters alone.
void WindowSystem::DispatchKeyPress(UINT virtualKey, const std::string& characters, bool alt, bool ctrl) {
  bool taken = false;
  if (virtualKey) taken = DispatchKey(WM_KEYDOWN, virtualKey);
  if (taken) return;
  // Unsigned, so bytes from 0x80 up are not mistaken for control characters.
  for (unsigned char c : characters) {
    const bool control = c < 0x20 || c == 0x7F;
    // Backspace, tab, line feed, return and escape pass; other control codes up to 26 need Ctrl.
    // Ctrl+A arriving as 1 is delivered, while a plain "a" with Ctrl held is dropped by the next
    // check.
    if (c == 0x7F || (control && c != '\b' && c != '\t' && c != '\n' && c != '\r' && c != 0x1B && !(ctrl && c <= 26)))
      continue;
    if (ctrl && !control) continue;
    DispatchChar(c, alt);
  }
}

bool WindowSystem::DeliverKey(UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a focus window the key is dropped and reported as not taken.
  if (!Window::IsWindow(m_focus)) return false;
  Message m;
  m.hwnd = m_focus;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  if (PreTranslate(m)) return true;
  // Plain delivery also returns false: true is kept for messages consumed by pre-translation.
  if (Window::IsWindow(m.hwnd)) m.hwnd->SendMessage(message, wParam, lParam);
  return false;
}

// Reflects the events dispatched so far, not the state of the physical keyboard.
bool WindowSystem::IsKeyDown(UINT virtualKey) const { return m_keysDown.count(virtualKey) != 0; }

void WindowSystem::DispatchChar(UINT character) {
  DispatchChar(character, m_keysDown.count(VK_MENU) != 0 && m_keysDown.count(VK_CONTROL) == 0);
}

void WindowSystem::DispatchChar(UINT character, bool alt) {
  if (m_keyDownSwallowed) return;
  DeliverKey(alt ? WM_SYSCHAR : WM_CHAR, character, 1);
}
