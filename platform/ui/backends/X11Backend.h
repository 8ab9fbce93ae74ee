#pragma once
// The window-system back end on X11: each top-level window becomes an X window (a child of the
// host's window when one is given), painted surfaces are copied to it, and X input is routed
// through WindowSystem like synthetic input. Runs on the UI thread; the UI loop watches the
// display connection.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window/Window.h"
#include "platform/ui/backends/X11DropTarget.h"

class X11Clipboard;

class X11WindowBackend : public IWindowBackend {
 public:
  // Connects to the display (null: $DISPLAY); null when there is none.
  static std::unique_ptr<X11WindowBackend> Open(const char* displayName = nullptr);
  ~X11WindowBackend() override;
  X11WindowBackend(const X11WindowBackend&) = delete;
  X11WindowBackend& operator=(const X11WindowBackend&) = delete;

  // Installs this back end in WindowSystem and lets the UI loop read the connection; Detach undoes it.
  void Attach();
  void Detach();
  // Handles every queued X event.
  void ProcessEvents();
  // Waits until the server has handled all requests sent so far.
  void Sync();

  // The X window of a top-level window (0 when none) and the window of an X window.
  unsigned long NativeWindow(const Window* window) const;
  Window* WindowFromNative(unsigned long xid) const;
  // The pixel of an X window as the server holds it (0xRRGGBB), for checks.
  uint32_t ReadPixel(unsigned long xid, int x, int y);
  void* DisplayHandle() const { return m_display; }
  // The input events that have reached our windows so far, for tools that play the user and wait
  // until what they sent has been handled.
  struct InputSeen {
    uint64_t buttons = 0;  // presses and releases
    uint64_t keys = 0;     // presses and releases
    int rootX = 0, rootY = 0;  // where the pointer was at the last of them (screen pixels)
  };
  InputSeen GetInputSeen() const { return m_inputSeen; }
  // Whether the keyboard goes to one of our windows now (the X focus, or the pointer's window when
  // the focus follows the pointer) and, when a window manager runs, it names one of ours active.
  bool HasKeyboardFocus();
  int ConnectionFd() const;

  // IWindowBackend
  void OnCreateTopLevel(Window* window) override;
  void OnDestroyTopLevel(Window* window) override;
  void OnShowTopLevel(Window* window, bool show) override;
  void OnMoveTopLevel(Window* window, const CRect& rect) override;
  void Present(Window* window, Gdiplus::Bitmap& surface, const CRect& area) override;
  void OnCursorChanged(CursorId cursor) override;
  void OnCaptureChanged(Window* capture) override;
  CSize GetScreenSize() const override;
  void WarpPointer(CPoint screen) override;
  // The root window's _NET_WORKAREA for the current desktop, else the whole screen.
  CRect GetWorkArea(const Window* window) const override;
  // While the cursor display counter is below 0 our windows show an empty cursor.
  void OnCursorShown(bool shown) override;
  void TakeInputFocus(Window* topLevel) override;
  bool OnReparentTopLevel(Window* topLevel) override;
  bool IsNativeWindow(uintptr_t id) const override;
  // The window's bounding shape from its rectangles (XShape); the whole window when there are none.
  void OnShapeTopLevel(Window* topLevel) override;
  void OnTitleChanged(Window* topLevel) override;

 private:
  explicit X11WindowBackend(void* display);
  void HandleEvent(void* event);
  unsigned long CursorFor(CursorId cursor);
  // The cursor our windows show now: the empty one while hidden.
  unsigned long CurrentCursor();
  // Where a top-level rectangle lies in its X parent: pop-ups sit on the root window, moved by the
  // origin of the host window their owner lives in.
  CPoint NativeOrigin(const Window* window, const CRect& rect) const;
  // Whether a top-level window's rectangle is in the root window's coordinates (not in a host's).
  bool PlacedOnRoot(const Window* window) const;
  // The window system moved or resized a top-level window: its rectangle becomes where it is now.
  void NotePlacement(Window* window, CSize size);

  void* m_display = nullptr;  // Display*
  std::map<const Window*, unsigned long> m_native;
  std::map<unsigned long, Window*> m_byNative;
  std::map<CursorId, unsigned long> m_cursors;
  unsigned long m_blankCursor = 0;
  bool m_cursorHidden = false;
  IWindowBackend* m_previous = nullptr;
  bool m_attached = false;
  int m_idleHandle = 0;
  unsigned long m_lastPressTime = 0;
  unsigned m_lastPressButton = 0;
  CPoint m_lastPressPoint;
  const Window* m_focusWanted = nullptr;  // gets the X input focus once mapped
  bool m_keyboardGrabbed = false;  // a pop-up holding the mouse holds the keyboard too
  X11DropTarget m_dropTarget;  // files dragged in from other clients
  std::unique_ptr<X11Clipboard> m_clipboard;  // the CLIPBOARD selection while attached
  InputSeen m_inputSeen;
  std::vector<uint32_t> m_presentPixels;  // a surface's pixels on their way to the server
};
