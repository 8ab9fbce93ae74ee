#include "platform/ui/backends/X11Backend.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/base/DebugOutput.h"
#include "platform/ui/backends/KeyTable.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/backends/X11Clipboard.h"
#include "platform/ui/backends/X11ErrorTrap.h"
#include "platform/ui/backends/X11Api.h"

// Xlib names its window type Window; ours is the window class. Rename X's while including.
#define Window XWindow
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <X11/extensions/shape.h>
#undef Window
#undef Status

namespace {

Display* D(void* p) { return static_cast<Display*>(p); }

UINT KeyFlags(unsigned int state) {
  UINT flags = 0;
  if (state & ShiftMask) flags |= MK_SHIFT;
  if (state & ControlMask) flags |= MK_CONTROL;
  if (state & Button1Mask) flags |= MK_LBUTTON;
  if (state & Button2Mask) flags |= MK_MBUTTON;
  if (state & Button3Mask) flags |= MK_RBUTTON;
  return flags;
}

// The 32-bit items (at most max) of a window's property of the given type; none when it holds none.
std::vector<long> LongProperty(Display* d, XWindow on, const char* name, Atom type, long max) {
  std::vector<long> values;
  const Atom atom = Xlib().XInternAtom(d, name, True);
  if (atom == None) return values;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (Xlib().XGetWindowProperty(d, on, atom, 0, max, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data && actual == type && format == 32)
    values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  if (data) Xlib().XFree(data);
  return values;
}

// A window-typed property of a window (0 when it holds none).
XWindow WindowProperty(Display* d, XWindow on, const char* name) {
  const std::vector<long> value = LongProperty(d, on, name, XA_WINDOW, 1);
  return value.size() == 1 ? static_cast<XWindow>(value[0]) : 0;
}

// Whether a window manager runs (its check window names itself, so a manager that has ended leaves
// no stale answer) and, if so, the window it names active (0 for none).
bool ManagerActiveWindow(Display* d, XWindow* active) {
  const XWindow root = DefaultRootWindow(d);
  const XWindow check = WindowProperty(d, root, "_NET_SUPPORTING_WM_CHECK");
  if (!check || WindowProperty(d, check, "_NET_SUPPORTING_WM_CHECK") != check) return false;
  *active = WindowProperty(d, root, "_NET_ACTIVE_WINDOW");
  return true;
}

}  // namespace

namespace {

unsigned int FontCursorShape(CursorId id) {
  switch (id) {
    case IDC_IBEAM: return XC_xterm;
    case IDC_WAIT: case IDC_APPSTARTING: return XC_watch;
    case IDC_CROSS: return XC_crosshair;
    case IDC_UPARROW: return XC_sb_up_arrow;
    case IDC_SIZENWSE: return XC_bottom_right_corner;
    case IDC_SIZENESW: return XC_bottom_left_corner;
    case IDC_SIZEWE: return XC_sb_h_double_arrow;
    case IDC_SIZENS: return XC_sb_v_double_arrow;
    case IDC_SIZEALL: return XC_fleur;
    case IDC_NO: return XC_X_cursor;
    case IDC_HAND: return XC_hand2;
    default: return XC_left_ptr;  // the arrow, also for the library's own cursor ids
  }
}

constexpr unsigned long kDoubleClickMs = 500;

// A cursor of the application's own from its picture: '#' black, '.' white, the rest clear.
unsigned long PictureCursor(void* display, const CursorPicture& picture) {
  const int height = static_cast<int>(picture.rows.size());
  const int width = height ? static_cast<int>(picture.rows[0].size()) : 0;
  if (width <= 0 || height <= 0) return 0;
  const int stride = (width + 7) / 8;
  std::vector<char> source(static_cast<size_t>(stride) * height, 0), mask(source.size(), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width && x < static_cast<int>(picture.rows[y].size()); ++x) {
      const char c = picture.rows[y][x];
      const size_t at = static_cast<size_t>(y) * stride + x / 8;
      const char bit = static_cast<char>(1 << (x % 8));
      if (c == '#' || c == '.') mask[at] = static_cast<char>(mask[at] | bit);
      if (c == '#') source[at] = static_cast<char>(source[at] | bit);
    }
  }
  Display* d = D(display);
  const XWindow root = RootWindow(d, DefaultScreen(d));
  Pixmap src = Xlib().XCreateBitmapFromData(d, root, source.data(), width, height);
  Pixmap msk = Xlib().XCreateBitmapFromData(d, root, mask.data(), width, height);
  XColor black{}, white{};
  white.red = white.green = white.blue = 0xFFFF;
  const unsigned long cursor = Xlib().XCreatePixmapCursor(d, src, msk, &black, &white,
                                                          static_cast<unsigned>(picture.hotX),
                                                          static_cast<unsigned>(picture.hotY));
  Xlib().XFreePixmap(d, src);
  Xlib().XFreePixmap(d, msk);
  return cursor;
}

}  // namespace

std::unique_ptr<X11WindowBackend> X11WindowBackend::Open(const char* displayName) {
  if (!OpenXlibLibrary()) return nullptr;
  Display* display = Xlib().XOpenDisplay(displayName);
  if (!display) return nullptr;
  // Held keys then repeat as presses without releases in between, as on the platform.
  Xlib().XkbSetDetectableAutoRepeat(display, True, nullptr);
  return std::unique_ptr<X11WindowBackend>(new X11WindowBackend(display));
}

X11WindowBackend::X11WindowBackend(void* display) : m_display(display), m_dropTarget(display) {}

X11WindowBackend::~X11WindowBackend() {
  Detach();
  for (const auto& [window, xid] : m_native) Xlib().XDestroyWindow(D(m_display), xid);
  for (const auto& [id, cursor] : m_cursors) Xlib().XFreeCursor(D(m_display), cursor);
  if (m_blankCursor) Xlib().XFreeCursor(D(m_display), m_blankCursor);
  Xlib().XCloseDisplay(D(m_display));
}

int X11WindowBackend::ConnectionFd() const { return ConnectionNumber(D(m_display)); }

void X11WindowBackend::Attach() {
  if (m_attached) return;
  m_attached = true;
  m_previous = WindowSystem::Instance().SetBackend(this);
  // Our windows live in hosts' windows, which can vanish at any time: a request failing for
  // that must not end the host's process.
  KeepX11ErrorsOnConnection(m_display);
  m_clipboard = std::make_unique<X11Clipboard>(m_display);
  Clipboard::SetMirror(m_clipboard.get());
  UiLoop::Instance().AddWatch(ConnectionFd(), [this] { ProcessEvents(); });
  // Xlib may already hold events read along with replies: look after every round too.
  m_idleHandle = UiLoop::Instance().AddIdleHandler([this] {
    Xlib().XFlush(D(m_display));
    if (Xlib().XPending(D(m_display))) ProcessEvents();
  });
}

void X11WindowBackend::Detach() {
  if (!m_attached) return;
  m_attached = false;
  Clipboard::SetMirror(nullptr);
  m_clipboard.reset();
  UiLoop::Instance().RemoveWatch(ConnectionFd());
  UiLoop::Instance().RemoveIdleHandler(m_idleHandle);
  if (WindowSystem::Instance().Backend() == this) WindowSystem::Instance().SetBackend(m_previous);
}

void X11WindowBackend::Sync() { Xlib().XSync(D(m_display), False); }

unsigned long X11WindowBackend::NativeWindow(const Window* window) const {
  auto it = m_native.find(window);
  return it == m_native.end() ? 0 : it->second;
}

Window* X11WindowBackend::WindowFromNative(unsigned long xid) const {
  auto it = m_byNative.find(xid);
  return it == m_byNative.end() ? nullptr : it->second;
}

uint32_t X11WindowBackend::ReadPixel(unsigned long xid, int x, int y) {
  XImage* image = Xlib().XGetImage(D(m_display), xid, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

void X11WindowBackend::OnCreateTopLevel(Window* window) {
  Display* d = D(m_display);
  XWindow parent = window->GetNativeParent() ? static_cast<XWindow>(window->GetNativeParent()) : DefaultRootWindow(d);
  CRect r = window->GetRect();
  CPoint at = NativeOrigin(window, r);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(d, DefaultScreen(d));
  attributes.border_pixel = BlackPixel(d, DefaultScreen(d));
  attributes.override_redirect = window->IsPopup() ? True : False;
  XWindow xid = Xlib().XCreateWindow(d, parent, at.x, at.y, static_cast<unsigned>(std::max(1, r.Width())),
                                     static_cast<unsigned>(std::max(1, r.Height())), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWBackPixel | CWBorderPixel | CWOverrideRedirect, &attributes);
  Xlib().XSelectInput(d, xid, ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                                  KeyReleaseMask | StructureNotifyMask | FocusChangeMask | LeaveWindowMask);
  Xlib().XStoreName(d, xid, window->GetTitle().c_str());
  if (!window->GetNativeParent() && !window->IsPopup()) {
    // The window manager's close box arrives as WM_CLOSE; the handler decides what closing means.
    Atom deleteWindow = Xlib().XInternAtom(d, "WM_DELETE_WINDOW", False);
    Xlib().XSetWMProtocols(d, xid, &deleteWindow, 1);
    // A dialog stays with its owner, at the place we gave it (centred on the owner).
    if (const unsigned long owner = window->GetTransientFor() ? NativeWindow(window->GetTransientFor()) : 0) {
      Xlib().XSetTransientForHint(d, xid, owner);
      XSizeHints hints{};
      hints.flags = PPosition | PSize;
      hints.x = at.x;
      hints.y = at.y;
      hints.width = std::max(1, r.Width());
      hints.height = std::max(1, r.Height());
      Xlib().XSetWMNormalHints(d, xid, &hints);
    }
  }
  // Files may be dragged onto every window but pop-ups (menus, lists).
  if (!window->IsPopup()) m_dropTarget.MakeAware(xid);
  Xlib().XDefineCursor(d, xid, CurrentCursor());
  m_native[window] = xid;
  m_byNative[xid] = window;
  if (!window->GetShape().empty()) OnShapeTopLevel(window);
  if (window->IsShown()) Xlib().XMapWindow(d, xid);
  Xlib().XFlush(d);
}

void X11WindowBackend::OnTitleChanged(Window* window) {
  const unsigned long xid = NativeWindow(window);
  if (!xid) return;
  Display* d = D(m_display);
  const std::string& title = window->GetTitle();
  Xlib().XStoreName(d, xid, title.c_str());
  // Window managers show the UTF-8 name where there is one.
  Xlib().XChangeProperty(d, xid, Xlib().XInternAtom(d, "_NET_WM_NAME", False),
                         Xlib().XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  Xlib().XFlush(d);
}

void X11WindowBackend::OnShapeTopLevel(Window* window) {
  const unsigned long xid = NativeWindow(window);
  if (!xid) return;
  Display* d = D(m_display);
  int event = 0, error = 0;
  if (!OpenXextLibrary() || !Xext().XShapeQueryExtension(d, &event, &error)) return;
  const std::vector<CRect>& shape = window->GetShape();
  if (shape.empty()) {
    Xext().XShapeCombineMask(d, xid, ShapeBounding, 0, 0, None, ShapeSet);
  } else {
    std::vector<XRectangle> rects;
    rects.reserve(shape.size());
    for (const CRect& r : shape)
      rects.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                                 static_cast<unsigned short>(r.Width()), static_cast<unsigned short>(r.Height())});
    Xext().XShapeCombineRectangles(d, xid, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet,
                                   Unsorted);
  }
  Xlib().XFlush(d);
}

void X11WindowBackend::TakeInputFocus(Window* window) {
  const unsigned long xid = NativeWindow(window);
  if (!xid) return;
  // The focus may go only to a viewable window; one not mapped yet gets it when it is.
  XWindowAttributes attributes{};
  if (Xlib().XGetWindowAttributes(D(m_display), xid, &attributes) && attributes.map_state == IsViewable) {
    Xlib().XSetInputFocus(D(m_display), xid, RevertToParent, CurrentTime);
    m_focusWanted = nullptr;
  } else {
    m_focusWanted = window;
  }
  Xlib().XFlush(D(m_display));
}

void X11WindowBackend::OnDestroyTopLevel(Window* window) {
  if (m_focusWanted == window) m_focusWanted = nullptr;
  auto it = m_native.find(window);
  if (it == m_native.end()) return;
  m_dropTarget.Forget(it->second);
  Xlib().XDestroyWindow(D(m_display), it->second);
  m_byNative.erase(it->second);
  m_native.erase(it);
  // A window inside a host's window is destroyed before control returns to the host, which may
  // destroy its own window (and with it ours) at once on another connection: a later request for
  // ours would fail, and Xlib's default error handler ends the host's process.
  if (window->GetNativeParent()) {
    Xlib().XSync(D(m_display), False);
  } else {
    Xlib().XFlush(D(m_display));
  }
}

bool X11WindowBackend::OnReparentTopLevel(Window* window) {
  const unsigned long xid = NativeWindow(window);
  if (!xid) return false;
  Display* d = D(m_display);
  const XWindow parent = window->GetNativeParent() ? static_cast<XWindow>(window->GetNativeParent()) : DefaultRootWindow(d);
  const CPoint at = NativeOrigin(window, window->GetRect());
  X11ErrorTrap trap(m_display);
  Xlib().XReparentWindow(d, xid, parent, at.x, at.y);
  return !trap.Failed();
}

bool X11WindowBackend::IsNativeWindow(uintptr_t id) const {
  if (!id) return false;
  X11ErrorTrap trap(m_display);
  XWindowAttributes attributes{};
  const bool known = Xlib().XGetWindowAttributes(D(m_display), static_cast<XWindow>(id), &attributes) != 0;
  return known && !trap.Failed();
}

void X11WindowBackend::OnShowTopLevel(Window* window, bool show) {
  unsigned long xid = NativeWindow(window);
  if (!xid) return;
  if (show) {
    if (window->IsPopup()) {
      Xlib().XMapRaised(D(m_display), xid);
    } else {
      Xlib().XMapWindow(D(m_display), xid);
    }
  } else {
    Xlib().XUnmapWindow(D(m_display), xid);
  }
  Xlib().XFlush(D(m_display));
}

void X11WindowBackend::OnMoveTopLevel(Window* window, const CRect& rect) {
  unsigned long xid = NativeWindow(window);
  if (!xid) return;
  CPoint at = NativeOrigin(window, rect);
  Xlib().XMoveResizeWindow(D(m_display), xid, at.x, at.y, static_cast<unsigned>(std::max(1, rect.Width())),
                           static_cast<unsigned>(std::max(1, rect.Height())));
  Xlib().XFlush(D(m_display));
}

void X11WindowBackend::Present(Window* window, Gdiplus::Bitmap& surface, const CRect& area) {
  unsigned long xid = NativeWindow(window);
  if (!xid || area.IsRectEmpty()) return;
  Display* d = D(m_display);
  // The surface's pixels are copied into memory kept from one present to the next: a new block
  // for each would be the size of the whole window, many times a second while a gesture runs.
  const size_t width = surface.GetWidth(), height = surface.GetHeight();
  if (m_presentPixels.size() < width * height) m_presentPixels.resize(width * height);
  Gdiplus::BitmapData data{};
  data.Scan0 = m_presentPixels.data();
  data.Stride = static_cast<int>(width * sizeof(uint32_t));
  data.Height = static_cast<UINT>(height);
  Gdiplus::Rect lockArea(area.left, area.top, area.Width(), area.Height());
  if (surface.LockBits(&lockArea, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                       Gdiplus::PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
    return;
  }
  // 32-bit pixels 0xAARRGGBB in memory order B, G, R, A are what a 24-bit TrueColor visual takes,
  // so the locked rows go to the server as they are, at their own stride.
  Visual* visual = DefaultVisual(d, DefaultScreen(d));
  XImage* image = Xlib().XCreateImage(d, visual, static_cast<unsigned>(DefaultDepth(d, DefaultScreen(d))), ZPixmap, 0,
                                      static_cast<char*>(data.Scan0), data.Width, data.Height, 32, data.Stride);
  if (image) {
    Xlib().XPutImage(d, xid, DefaultGC(d, DefaultScreen(d)), image, 0, 0, area.left, area.top, data.Width, data.Height);
    image->data = nullptr;  // the pixels belong to m_presentPixels
    XDestroyImage(image);
  }
  surface.UnlockBits(&data);
  Xlib().XFlush(d);
}

CPoint X11WindowBackend::NativeOrigin(const Window* window, const CRect& rect) const {
  CPoint at = rect.TopLeft();
  Window* owner = window->IsPopup() ? window->GetOwner() : nullptr;
  uintptr_t host = owner ? owner->GetTopLevel()->GetNativeParent() : 0;
  if (host) {
    Display* d = D(m_display);
    int x = 0, y = 0;
    XWindow child = 0;
    if (Xlib().XTranslateCoordinates(d, static_cast<XWindow>(host), DefaultRootWindow(d), 0, 0, &x, &y, &child)) {
      at = at + CPoint(x, y);
    }
  }
  return at;
}

bool X11WindowBackend::PlacedOnRoot(const Window* window) const {
  if (window->GetNativeParent()) return false;
  Window* owner = window->IsPopup() ? window->GetOwner() : nullptr;
  return !(owner && owner->GetTopLevel()->GetNativeParent());
}

void X11WindowBackend::NotePlacement(Window* window, CSize size) {
  CRect now = window->GetRect();
  CPoint at = now.TopLeft();
  // A window on the screen is where the server has it now: a window manager's frame holds it, so
  // the event's own position (relative to the frame, or a synthetic notice already overtaken)
  // says less than the root's coordinates of its origin. A window inside a host's keeps the place
  // we gave it in the host's window.
  if (PlacedOnRoot(window)) {
    Display* d = D(m_display);
    int x = 0, y = 0;
    XWindow child = 0;
    if (Xlib().XTranslateCoordinates(d, static_cast<XWindow>(NativeWindow(window)), DefaultRootWindow(d), 0, 0, &x, &y,
                                     &child))
      at = CPoint(x, y);
  }
  window->NotePlaced(CRect(at.x, at.y, at.x + size.cx, at.y + size.cy));
}

CSize X11WindowBackend::GetScreenSize() const {
  Display* d = D(m_display);
  return CSize(DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
}

unsigned long X11WindowBackend::CursorFor(CursorId cursor) {
  auto it = m_cursors.find(cursor);
  if (it != m_cursors.end()) return it->second;
  CursorPicture picture;
  CursorId shape = cursor;
  unsigned long c = 0;
  if (FindCursorResource(cursor, &picture)) {
    // A resource in a standard shape is that shape of the cursor font; the others are drawn.
    if (picture.standard)
      shape = picture.standard;
    else
      c = PictureCursor(m_display, picture);
  }
  if (!c) c = Xlib().XCreateFontCursor(D(m_display), FontCursorShape(shape));
  m_cursors[cursor] = c;
  return c;
}

void X11WindowBackend::OnCursorChanged(CursorId cursor) {
  unsigned long c = m_cursorHidden ? CurrentCursor() : CursorFor(cursor);
  for (const auto& [window, xid] : m_native) Xlib().XDefineCursor(D(m_display), xid, c);
  Xlib().XFlush(D(m_display));
}

unsigned long X11WindowBackend::CurrentCursor() {
  if (!m_cursorHidden) return CursorFor(GetCursor());
  if (!m_blankCursor) {
    // A cursor whose one pixel is masked out.
    Display* d = D(m_display);
    static const char kEmpty[1] = {0};
    Pixmap pixmap = Xlib().XCreateBitmapFromData(d, RootWindow(d, DefaultScreen(d)), kEmpty, 1, 1);
    XColor black{};
    m_blankCursor = Xlib().XCreatePixmapCursor(d, pixmap, pixmap, &black, &black, 0, 0);
    Xlib().XFreePixmap(d, pixmap);
  }
  return m_blankCursor;
}

void X11WindowBackend::OnCursorShown(bool shown) {
  m_cursorHidden = !shown;
  const unsigned long c = CurrentCursor();
  for (const auto& [window, xid] : m_native) Xlib().XDefineCursor(D(m_display), xid, c);
  Xlib().XFlush(D(m_display));
}

void X11WindowBackend::WarpPointer(CPoint screen) {
  Display* d = D(m_display);
  Xlib().XWarpPointer(d, None, RootWindow(d, DefaultScreen(d)), 0, 0, 0, 0, screen.x, screen.y);
  Xlib().XFlush(d);
}

CRect X11WindowBackend::GetWorkArea(const Window*) const {
  Display* d = D(m_display);
  const CSize screen = GetScreenSize();
  CRect area(0, 0, screen.cx, screen.cy);
  const XWindow root = RootWindow(d, DefaultScreen(d));
  // The current desktop's entry of the window manager's work areas (four cardinals per desktop).
  const std::vector<long> areas = LongProperty(d, root, "_NET_WORKAREA", XA_CARDINAL, 1024);
  if (areas.size() < 4) return area;
  const std::vector<long> desktop = LongProperty(d, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, 1024);
  size_t index = 0;
  if (!desktop.empty() && desktop[0] >= 0 &&
      static_cast<size_t>(desktop[0]) * 4 + 4 <= areas.size())
    index = static_cast<size_t>(desktop[0]) * 4;
  const long x = areas[index], y = areas[index + 1], w = areas[index + 2], h = areas[index + 3];
  if (w <= 0 || h <= 0) return area;
  return CRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w), static_cast<int>(y + h));
}

void X11WindowBackend::OnCaptureChanged(Window* capture) {
  Display* d = D(m_display);
  unsigned long xid = capture ? NativeWindow(capture->GetTopLevel()) : 0;
  if (xid) {
    Xlib().XGrabPointer(d, xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                        GrabModeAsync, None, None, CurrentTime);
  } else {
    Xlib().XUngrabPointer(d, CurrentTime);
  }
  // A pop-up holding the mouse (the connector list) holds the keyboard too, so that its keys
  // reach it whichever window the window manager has focused.
  const bool popup = xid && capture->GetTopLevel()->IsPopup();
  if (popup) {
    Xlib().XGrabKeyboard(d, xid, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  } else if (m_keyboardGrabbed) {
    Xlib().XUngrabKeyboard(d, CurrentTime);
  }
  m_keyboardGrabbed = popup;
  Xlib().XFlush(d);
}

void X11WindowBackend::ProcessEvents() {
  Display* d = D(m_display);
  while (Xlib().XPending(d)) {
    XEvent event;
    Xlib().XNextEvent(d, &event);
    HandleEvent(&event);
  }
}

bool X11WindowBackend::HasKeyboardFocus() {
  Display* d = D(m_display);
  const XWindow rootWindow = DefaultRootWindow(d);
  XWindow focus = 0;
  int revert = 0;
  Xlib().XGetInputFocus(d, &focus, &revert);
  if (focus == None) return false;  // keys go nowhere
  if (focus == static_cast<XWindow>(PointerRoot)) focus = rootWindow;
  auto parentOf = [d](XWindow w) {
    XWindow root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!Xlib().XQueryTree(d, w, &root, &parent, &children, &count)) return XWindow(0);
    if (children) Xlib().XFree(children);
    return parent;
  };
  // A key goes to the window under the pointer when that lies inside the focus window, else to the
  // focus window; then up its ancestors to one of ours.
  XWindow under = rootWindow;
  for (int depth = 0; depth < 64; ++depth) {
    XWindow root = 0, child = 0;
    int rx = 0, ry = 0, x = 0, y = 0;
    unsigned mask = 0;
    if (!Xlib().XQueryPointer(d, under, &root, &child, &rx, &ry, &x, &y, &mask) || !child) break;
    under = child;
  }
  XWindow target = focus;
  for (XWindow w = under; w; w = w == rootWindow ? 0 : parentOf(w)) {
    if (w == focus) {
      target = under;
      break;
    }
  }
  bool ours = false;
  for (XWindow w = target; w && w != rootWindow && !ours; w = parentOf(w)) ours = WindowFromNative(w) != nullptr;
  // A window manager moves the keyboard itself a moment after one of our windows comes or goes (a
  // closed dialog's owner gets it back, through the manager's own window): until the manager names
  // one of ours active, the keyboard is in its hands.
  XWindow active = 0;
  if (ours && ManagerActiveWindow(d, &active)) ours = WindowFromNative(active) != nullptr;
  return ours;
}

void X11WindowBackend::HandleEvent(void* e) {
  XEvent& event = *static_cast<XEvent*>(e);
  switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
      ++m_inputSeen.buttons;
      m_inputSeen.rootX = event.xbutton.x_root;
      m_inputSeen.rootY = event.xbutton.y_root;
      break;
    case MotionNotify:
      m_inputSeen.rootX = event.xmotion.x_root;
      m_inputSeen.rootY = event.xmotion.y_root;
      break;
    case KeyPress:
    case KeyRelease:
      ++m_inputSeen.keys;
      break;
    default:
      break;
  }
  if (m_clipboard && m_clipboard->HandleEvent(e)) return;
  Window* top = WindowFromNative(event.xany.window);
  if (!top || !Window::IsWindow(top)) return;
  WindowSystem& system = WindowSystem::Instance();
  if (m_dropTarget.HandleEvent(e, top)) return;
  switch (event.type) {
    case ClientMessage:
      if (event.xclient.format == 32 &&
          static_cast<Atom>(event.xclient.data.l[0]) == Xlib().XInternAtom(D(m_display), "WM_DELETE_WINDOW", False))
        top->SendMessage(WM_CLOSE);
      return;
    case Expose: {
      CRect r(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
              event.xexpose.y + event.xexpose.height);
      if (top->Surface() && !top->HasDirtyArea()) {
        Present(top, *top->Surface(), r);
      } else {
        top->Invalidate(&r);
      }
      break;
    }
    case ConfigureNotify:
      if (event.xconfigure.window == event.xany.window)
        NotePlacement(top, CSize(event.xconfigure.width, event.xconfigure.height));
      break;
    case ReparentNotify:
      // A window manager framing the window moves it inside the frame.
      if (event.xreparent.window == event.xany.window) NotePlacement(top, top->GetRect().Size());
      break;
    case FocusIn: {
      // A grab starting or ending (a drag's holder taking the keyboard) moves no focus.
      if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) break;
      Window* focus = system.GetFocus();
      if (focus && focus->GetTopLevel() == top) break;
      // A notice that the server has overtaken since (another of our windows took the keyboard
      // meanwhile, as a dialog opening right after another does) moves nothing.
      XWindow now = 0;
      int revert = 0;
      Xlib().XGetInputFocus(D(m_display), &now, &revert);
      if (now != event.xany.window && WindowFromNative(now)) break;
      // A window disabled under a modal window takes no keys: the keyboard goes back to the modal
      // window that holds the focus.
      if (!top->IsEnabled()) {
        if (focus && focus->GetTopLevel()->IsEnabled()) TakeInputFocus(focus->GetTopLevel());
        break;
      }
      system.SetFocus(top);
      break;
    }
    case MotionNotify:
      system.DispatchMouse(WM_MOUSEMOVE, top->ClientToScreen(CPoint(event.xmotion.x, event.xmotion.y)),
                           KeyFlags(event.xmotion.state));
      break;
    case LeaveNotify:
      // Grabs starting or ending and moves into our own child windows are not leaving.
      if (event.xcrossing.mode == NotifyNormal && event.xcrossing.detail != NotifyInferior)
        system.DispatchPointerLeft(top, top->ClientToScreen(CPoint(event.xcrossing.x, event.xcrossing.y)));
      break;
    case ButtonPress:
    case ButtonRelease: {
      CPoint screen = top->ClientToScreen(CPoint(event.xbutton.x, event.xbutton.y));
      unsigned button = event.xbutton.button;
      UINT flags = KeyFlags(event.xbutton.state);
      if (button == Button4 || button == Button5) {
        if (event.type == ButtonPress) system.DispatchMouse(WM_MOUSEWHEEL, screen, flags, button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA);
        break;
      }
      UINT down = button == Button1 ? WM_LBUTTONDOWN : button == Button3 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
      UINT flag = button == Button1 ? MK_LBUTTON : button == Button3 ? MK_RBUTTON : MK_MBUTTON;
      if (event.type == ButtonPress) {
        CPoint delta = screen - m_lastPressPoint;
        bool isDouble = button == m_lastPressButton && event.xbutton.time - m_lastPressTime <= kDoubleClickMs &&
                        std::abs(delta.x) <= 4 && std::abs(delta.y) <= 4;
        m_lastPressButton = isDouble ? 0 : button;
        m_lastPressTime = event.xbutton.time;
        m_lastPressPoint = screen;
        system.DispatchMouse(isDouble ? down + 2 : down, screen, flags | flag);
      } else {
        system.DispatchMouse(down + 1, screen, flags & ~flag);
      }
      break;
    }
    case MapNotify:
      if (top == m_focusWanted) TakeInputFocus(top);
      break;
    case KeyPress:
    case KeyRelease: {
      char text[8] = {};
      KeySym sym = NoSymbol;
      const int n = Xlib().XLookupString(&event.xkey, text, sizeof text, &sym, nullptr);
      // The key is its unshifted symbol's (Shift+Tab is Tab, Ctrl+Shift+1 is 1); the characters
      // are what the modifiers make of it. A number-pad key is what Num Lock makes it (a digit, or
      // with Num Lock off the arrow or page key), never both.
      UINT vk = VirtualKeyFromKeySym(IsKeypadKey(sym) ? sym : Xlib().XLookupKeysym(&event.xkey, 0));
      if (!vk) vk = VirtualKeyFromKeySym(sym);
      // A modifier released while another window had the keyboard (Alt+Tab) is released here, so
      // that it does not stay held: the event's state tells which modifiers are down.
      const std::pair<UINT, unsigned> modifiers[] = {{VK_SHIFT, ShiftMask}, {VK_CONTROL, ControlMask}, {VK_MENU, Mod1Mask}};
      for (const auto& [key, mask] : modifiers) {
        if (key != vk && system.IsKeyDown(key) && !(event.xkey.state & mask)) system.DispatchKey(WM_KEYUP, key);
      }
      if (event.type == KeyPress) {
        // The characters are Alt's if the press was: the key-down's handler may run a nested loop
        // (a dialog's mnemonic opening a message box) in which Alt is released before they go out.
        const bool alt = (event.xkey.state & Mod1Mask) && !(event.xkey.state & ControlMask);
        const bool ctrl = (event.xkey.state & ControlMask) && !(event.xkey.state & Mod1Mask);
        // Latin-1 characters are the same bytes in the ANSI code page.
        system.DispatchKeyPress(vk, std::string(text, static_cast<size_t>(std::max(0, n))), alt, ctrl);
      } else if (vk) {
        system.DispatchKey(WM_KEYUP, vk);
      }
      break;
    }
    default:
      break;
  }
}
