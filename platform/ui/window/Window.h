#pragma once
// The window layer: a tree of windows with rectangles, visibility, invalidation and painting through
// the drawing layer, and messages delivered to handlers. Top-level windows own a surface bitmap that
// their children paint into; a back end (headless here, a window system later) shows surfaces and
// feeds input. Windows belong to the UI thread.
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/window/WindowMessages.h"

class IWindowHandler {
 public:
  virtual ~IWindowHandler() = default;
  // True when the message was handled; *result is its answer. Unhandled messages get the default.
  virtual bool OnMessage(Window& window, const Message& message, LRESULT* result) {
    (void)window, (void)message, (void)result;
    return false;
  }
  // Key messages (WM_KEYFIRST .. WM_KEYLAST) from input are offered here before delivery, first to
  // the target window's handler and then to each parent's up to the top-level window; true
  // consumes the message (an accelerator, a dialog's navigation key).
  virtual bool PreTranslateMessage(Window& window, const Message& message) {
    (void)window, (void)message;
    return false;
  }
  // Paints the dirty part (client coordinates); the graphics is clipped to it.
  virtual void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) {
    (void)window, (void)graphics, (void)dirty;
  }
};

struct WindowCreateParams {
  std::string title;
  CRect rect;              // in the parent's client coordinates (screen coordinates for top-level windows)
  Window* parent = nullptr;
  UINT id = 0;             // control id, reported in WM_COMMAND and WM_NOTIFY
  bool visible = true;
  Gdiplus::ARGB background = 0;  // erased with this colour before painting; 0 erases nothing
  CursorId cursor = IDC_ARROW;   // shown over the window when its handler sets none
  uintptr_t nativeParent = 0;    // top-level windows: a window of the window system to live in (the host's)
  // Top-level windows: a borderless pop-up that the window manager leaves alone (override-redirect
  // on X11), owned by owner: it is destroyed with it and placed in the same screen coordinates.
  bool popup = false;
  Window* owner = nullptr;
  // Top-level windows that are no pop-up (dialogs): the window the window manager keeps this one
  // above and with (transient for it).
  Window* transientFor = nullptr;
};

class Window {
 public:
  // Creates the window and sends WM_CREATE and WM_SIZE. The handler must outlive the window.
  static Window* Create(const WindowCreateParams& params, IWindowHandler* handler);
  static bool IsWindow(const Window* window);

  // Destroys the children, then this window (WM_DESTROY each); the object is freed later, so a
  // handler may destroy its own window.
  void Destroy();

  Window* GetParent() const { return m_parent; }
  Window* GetTopLevel();
  const std::vector<Window*>& GetChildren() const { return m_children; }
  Window* GetDlgItem(UINT id) const;
  UINT GetDlgCtrlID() const { return m_id; }
  const std::string& GetTitle() const { return m_title; }
  // A top-level window's title shows in its frame too.
  void SetTitle(const std::string& title);
  IWindowHandler* GetHandler() const { return m_handler; }
  uintptr_t GetNativeParent() const { return m_nativeParent; }
  // Top-level windows: moves the window into another window of the window system (0: none, the
  // screen itself), at the same place. False for child windows and when the window system refused.
  bool SetNativeParent(uintptr_t nativeParent);
  bool IsPopup() const { return m_popup; }
  Window* GetOwner() const { return m_owner; }
  Window* GetTransientFor() const { return IsWindow(m_transientFor) ? m_transientFor : nullptr; }
  // Top-level windows: only these rectangles (client pixels) show, the screen shows through the
  // rest; empty: the whole window shows.
  void SetShape(std::vector<CRect> rects);
  const std::vector<CRect>& GetShape() const { return m_shape; }

  void Show(bool show);
  bool IsVisible() const;  // this window and all its parents shown
  bool IsShown() const { return m_shown; }
  void Enable(bool enable);
  bool IsEnabled() const { return m_enabled; }
  void Move(const CRect& rect);
  // Top-level windows: the rectangle the window system has given the window (a window manager
  // placed it, the user moved or resized it), taken as Move takes one but not asked of the window
  // system again.
  void NotePlaced(const CRect& rect);
  CRect GetRect() const { return m_rect; }  // in the parent's client coordinates
  CRect GetClientRect() const { return CRect(0, 0, m_rect.Width(), m_rect.Height()); }
  CRect GetWindowRect() const;              // in screen coordinates
  CPoint ClientToScreen(CPoint p) const;
  CPoint ScreenToClient(CPoint p) const;
  void SetBackground(Gdiplus::ARGB background) { m_background = background; }
  void SetClassCursor(CursorId cursor) { m_cursor = cursor; }
  CursorId GetClassCursor() const { return m_cursor; }

  // Marks an area (client coordinates; null: all) for painting at the next update.
  void Invalidate(const CRect* rect = nullptr);
  bool HasDirtyArea() const { return !m_dirty.IsRectEmpty(); }
  // Paints every dirty window of this window's tree now.
  void UpdateWindow();

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Queues the message on the UI loop; dropped when the window is gone by then.
  void PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // True while a posted WM_NOTIFY waits on the UI loop.
  static bool IsNotificationPosted();
  // Sends WM_NOTIFY with this window as the source to the target (the parent by default).
  LRESULT Notify(UINT code, Window* target = nullptr);

  // Moves the pixels shown in scrollArea (client coordinates; null: all) by (dx, dy), keeping them
  // inside clipArea (null: all), and marks for painting what the move uncovered. Children stay
  // where they are.
  void ScrollWindow(int dx, int dy, const CRect* scrollArea = nullptr, const CRect* clipArea = nullptr);

  // Draws onto the window's pixels now, as through a client device context: the graphics has the
  // client origin at (0, 0) and is clipped to the area (client coordinates; null: all) within the
  // visible part of the client area; that part is shown at once. Nothing is drawn before the
  // window's surface exists (it has never painted) or while it is hidden. False when nothing was
  // drawn.
  bool DrawNow(const CRect* area, const std::function<void(Gdiplus::Graphics&)>& draw);

  // Window timers: WM_TIMER with the id every period.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
  bool KillTimer(UINT_PTR id);

  // The window's pixels as shown (dirty areas painted first), or a PNG file of them.
  std::unique_ptr<Gdiplus::Bitmap> Snapshot();
  bool SaveSnapshotPng(const std::string& path);

  // The surface of a top-level window (null for children and before the first paint).
  Gdiplus::Bitmap* Surface() const { return m_surface.get(); }

 private:
  friend class WindowSystem;
  Window() = default;
  void DestroyTree();
  void DestroyOwnedPopups();
  void InvalidateTree(const CRect& rectInClient);
  CPoint OffsetInTopLevel() const;
  CRect VisibleRectInTopLevel() const;
  void PaintDirty();
  void EnsureSurface();
  void MoveTo(const CRect& rect, bool tellBackend);

  std::string m_title;
  CRect m_rect;
  Window* m_parent = nullptr;
  std::vector<Window*> m_children;
  IWindowHandler* m_handler = nullptr;
  UINT m_id = 0;
  uintptr_t m_nativeParent = 0;
  bool m_popup = false;
  std::vector<CRect> m_shape;
  Window* m_owner = nullptr;
  Window* m_transientFor = nullptr;
  bool m_shown = true;
  bool m_enabled = true;
  bool m_destroyed = false;
  Gdiplus::ARGB m_background = 0;
  CursorId m_cursor = IDC_ARROW;
  CRect m_dirty;
  std::unique_ptr<Gdiplus::Bitmap> m_surface;  // top-level windows only
  int m_paintDepth = 0;  // drawings into m_surface under way (a handler may destroy the window meanwhile)
};

// An exception thrown by a handler (message, pre-translation or painting) is caught by the window
// layer and written to the debug output; it never leaves the dispatch.

// Presents surfaces and answers questions only the window system can; input comes back through
// WindowSystem's Dispatch functions. The headless back end keeps everything in memory.
class IWindowBackend {
 public:
  virtual ~IWindowBackend() = default;
  virtual void OnCreateTopLevel(Window* window) = 0;
  virtual void OnDestroyTopLevel(Window* window) = 0;
  virtual void OnShowTopLevel(Window* window, bool show) = 0;
  virtual void OnMoveTopLevel(Window* window, const CRect& rect) = 0;
  // The area (top-level client coordinates) of the surface has new pixels.
  virtual void Present(Window* window, Gdiplus::Bitmap& surface, const CRect& area) = 0;
  virtual void OnCursorChanged(CursorId cursor) = 0;
  virtual void OnCaptureChanged(Window* capture) = 0;
  // The size of the whole screen in pixels; without a window system a fixed full-HD screen.
  virtual CSize GetScreenSize() const { return CSize(1920, 1080); }
  // Moves the real pointer to a screen position (nothing headless).
  virtual void WarpPointer(CPoint screen) { (void)screen; }
  // The work area of the monitor nearest to a window (screen pixels); the whole screen by default.
  virtual CRect GetWorkArea(const Window* window) const {
    (void)window;
    const CSize size = GetScreenSize();
    return CRect(0, 0, size.cx, size.cy);
  }
  // The cursor display counter crossed 0: hide the pointer over our windows, or show it again.
  virtual void OnCursorShown(bool shown) { (void)shown; }
  // Gives the window system's keyboard focus to a top-level window (a modal dialog as it opens,
  // its owner as it closes); nothing headless.
  virtual void TakeInputFocus(Window* topLevel) { (void)topLevel; }
  // A top-level window's native parent changed (0: the screen); false when the window system
  // refused it (the window is then left where it was).
  virtual bool OnReparentTopLevel(Window* topLevel) {
    (void)topLevel;
    return true;
  }
  // Whether a window of the window system (a host's) exists and can take our windows; headless
  // every non-zero id can.
  virtual bool IsNativeWindow(uintptr_t id) const { return id != 0; }
  // A top-level window's shape changed (GetShape): only those rectangles of it show; nothing
  // headless.
  virtual void OnShapeTopLevel(Window* topLevel) { (void)topLevel; }
  // A top-level window's title changed (GetTitle, UTF-8): the window manager shows it.
  virtual void OnTitleChanged(Window* topLevel) { (void)topLevel; }
};

// Focus, capture, cursor position, painting rounds and input routing of all windows.
class WindowSystem {
 public:
  static WindowSystem& Instance();

  // Installs a back end (null: the built-in headless one) and returns the previous one.
  IWindowBackend* SetBackend(IWindowBackend* backend);
  IWindowBackend* Backend() const;

  Window* GetFocus() const { return m_focus; }
  Window* SetFocus(Window* window);  // returns the previous focus
  Window* GetCapture() const { return m_capture; }
  Window* SetCapture(Window* window);  // returns the previous capture
  void ReleaseCapture() { SetCapture(nullptr); }
  CPoint GetCursorPos() const { return m_cursorPos; }
  // Puts the pointer at a screen position: the back end moves the real pointer.
  void SetCursorPos(CPoint screen);
  CSize GetScreenSize() const { return Backend()->GetScreenSize(); }
  // Brings a top-level window to the front of keyboard input: the window system's focus moves to it.
  void SetForegroundWindow(Window* window);

  std::vector<Window*> TopLevelWindows() const;
  Window* WindowFromPoint(CPoint screen) const;  // the deepest visible, enabled window there

  // Paints all dirty windows (the UI loop runs this after each round) and frees destroyed windows.
  void PaintAll();
  // Makes PaintAll run from the UI loop's idle work (done when the first window is made).
  void AttachToUiLoop();

  // Input from a back end, in screen coordinates. Mouse input goes to the capture window, else to
  // the window under the point; the wheel and keys go to the focus window. Key messages carry the
  // platform's key data: repeat count 1, bit 30 the previous key state, bit 31 set on release.
  // While Alt is held without Ctrl, keys arrive as WM_SYSKEYDOWN/WM_SYSKEYUP and characters as
  // WM_SYSCHAR (mnemonics, never text). Key messages are offered to PreTranslateMessage of the
  // focus window's handler and its parents' before delivery.
  void DispatchMouse(UINT message, CPoint screen, UINT keyFlags, int wheelDelta = 0);
  // Answers whether the key message was taken before delivery (by the keyboard hook or by
  // pre-translation: an accelerator).
  bool DispatchKey(UINT message, UINT virtualKey);
  // A key pressed and the characters it types, as every back end sends a press: the key-down
  // (none for key 0), then the characters only when the key-down was not taken. Control
  // characters other than Backspace, Tab, Line feed, Return, Escape and those of Ctrl+letter are
  // none, DEL is none, and with ctrl (Ctrl held without Alt) printable characters are none, as
  // the platform types none for Ctrl+1 or Ctrl+Shift+1. alt: Alt was held without Ctrl.
  void DispatchKeyPress(UINT virtualKey, const std::string& characters, bool alt, bool ctrl);
  void DispatchChar(UINT character);
  // A character whose key press had Alt (without Ctrl) down or not: the press's own state, which a
  // nested loop run by the key-down's handler may have changed since.
  void DispatchChar(UINT character, bool alt);
  bool IsKeyDown(UINT virtualKey) const;
  // Asks for one WM_MOUSELEAVE to the window once the pointer is no longer over it (a window that
  // holds the capture hears of it when it lets go); the request ends with that message.
  void TrackMouseLeave(Window* window);
  // A back end's news that the pointer left the top-level window for a screen point.
  void DispatchPointerLeft(Window* topLevel, CPoint screen);

  // Filters in the shape of the platform's thread hooks: the keyboard hook sees each key message
  // first and swallows it (and the characters of a swallowed press) by answering true; the
  // message hook may retarget a wheel message (its window, point and position) before it is
  // delivered.
  using KeyboardHook = std::function<bool(UINT virtualKey, LPARAM keyData)>;
  using MessageHook = std::function<void(Message& message)>;
  void SetKeyboardHook(KeyboardHook hook) { m_keyboardHook = std::move(hook); }
  const KeyboardHook& GetKeyboardHook() const { return m_keyboardHook; }
  void SetMessageHook(MessageHook hook) { m_messageHook = std::move(hook); }

 private:
  friend class Window;
  WindowSystem() = default;
  void Forget(Window* window);
  // Offers a key message to the handlers from its window up to the top level; true when consumed.
  bool PreTranslate(const Message& message);
  // Sends a key message to the focus window unless pre-translation consumes it; true when consumed.
  bool DeliverKey(UINT message, WPARAM wParam, LPARAM lParam);
  // Sends the WM_MOUSELEAVE asked for when the pointer, now over `under`, left the tracked window.
  void CheckMouseLeave(Window* under);

  std::vector<Window*> m_topLevel;
  std::vector<std::unique_ptr<Window>> m_live;
  std::unordered_set<const Window*> m_liveSet;
  std::vector<std::unique_ptr<Window>> m_graveyard;
  Window* m_focus = nullptr;
  Window* m_capture = nullptr;
  CPoint m_cursorPos;
  IWindowBackend* m_backend = nullptr;
  int m_idleHandle = 0;
  bool m_painting = false;
  std::unordered_set<UINT> m_keysDown;
  KeyboardHook m_keyboardHook;
  bool m_keyDownSwallowed = false;  // the characters of that press are dropped too
  MessageHook m_messageHook;
  Window* m_leaveTracked = nullptr;
};
