/*
 * Plays a user on an X server and reads windows back as PNG pictures. Open makes the connection,
 * and the input and query methods fetch it through Checked, which throws when there is none. Mouse
 * and Key send their presses through Press, which remembers what is still down so that Close can
 * release it before disconnecting. Type bypasses that record because it finishes each press
 * itself. Snapshot copies the window's pixels into an RGBA buffer, paints the windows stacked
 * above it over them, and encodes the result with the small PNG writer built on zlib.
 */
#include "tools/xsession/XSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The header holds the connection as void* so that it needs no Xlib include; the type comes back
// here.
Display* AsDisplay(void* d) { return static_cast<Display*>(d); }

// Most significant byte first, as PNG wants its integers: 0x00000102 becomes 00 00 01 02.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A chunk is length, type, data, CRC. The length counts the data alone while the CRC covers type
// and data, so an empty IEND takes 12 bytes: 4 of zero length, 4 of type and 4 of CRC.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length was written, so the CRC below leaves the length out.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A PNG of 8-bit RGBA rows (filter type 0 per row).
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> raw;
  // One extra byte per row for the filter type: a picture 2 wide and 3 high needs 3 * (2 * 4 + 1)
  // = 27 bytes.
  raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 4 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const uint8_t* row = rgba.data() + static_cast<size_t>(y) * width * 4;
    raw.insert(raw.end(), row, row + static_cast<size_t>(width) * 4);
  }
  // packedSize goes in as the room available and comes back from compress as the bytes really
  // used, hence the resize afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) return false;
  packed.resize(packedSize);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutU32(header, static_cast<uint32_t>(width));
  PutU32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  // Opened only when the whole picture is encoded, so a failed compression leaves an existing file
  // as it was.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose flushes what is still buffered, so its result counts as well; it stands first so that
  // the file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

XSession::~XSession() { Close(); }

// Closing first releases whatever an earlier connection still holds down. m_display is set only
// after both checks, so a throw leaves the session closed.
void XSession::Open(const char* displayName) {
  Close();
  Display* d = XOpenDisplay(displayName);
  if (!d) throw std::runtime_error("cannot open the X display");
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor)) {
    // The connection is not in m_display yet, so Close could not find it; it has to be closed here
    // before the throw.
    XCloseDisplay(d);
    throw std::runtime_error("the X server has no XTest extension");
  }
  m_display = d;
}

void XSession::Close() {
  if (!m_display) return;
  Display* d = AsDisplay(m_display);
  // Last pressed goes up first: with Shift and then A held, A is released while Shift is still
  // down, as a hand would do it.
  for (auto it = m_heldButtons.rbegin(); it != m_heldButtons.rend(); ++it) XTestFakeButtonEvent(d, *it, False, CurrentTime);
  for (auto it = m_heldKeys.rbegin(); it != m_heldKeys.rend(); ++it) XTestFakeKeyEvent(d, *it, False, CurrentTime);
  m_heldButtons.clear();
  m_heldKeys.clear();
  // The releases may still sit in Xlib's output buffer; this sends them and waits until the server
  // has handled them before the connection goes.
  XSync(d, False);
  XCloseDisplay(d);
  // Makes a second Close, such as the destructor's, do nothing, and lets Checked throw from now
  // on.
  m_display = nullptr;
}

// code is a button number or a keycode, depending on button. Nothing is synced here; Mouse and Key
// do that once after their last event.
void XSession::Press(unsigned code, bool button, bool down) {
  Display* d = AsDisplay(Checked());
  if (button) {
    XTestFakeButtonEvent(d, code, down ? True : False, CurrentTime);
  } else {
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
  }
  std::vector<unsigned>& held = button ? m_heldButtons : m_heldKeys;
  // Removing before adding keeps a code in the list at most once and in order of its latest press:
  // with {50, 38} held, pressing 50 again gives {38, 50}. Releasing a code that is not listed
  // still sends the event.
  held.erase(std::remove(held.begin(), held.end(), code), held.end());
  if (down) held.push_back(code);
}

// Does nothing without a connection, unlike the methods that go through Checked. False leaves
// events already queued for this client in place.
void XSession::Sync() {
  if (m_display) XSync(AsDisplay(m_display), False);
}

void* XSession::Checked() const {
  if (!m_display) throw std::runtime_error("no X display is open");
  return m_display;
}

namespace {

// Copies an image's pixels into an RGBA picture of width w at (left, top), clipped to its height h;
// with keep, only the pixels inside those rectangles (image coordinates).
void CopyPixels(XImage* image, int left, int top, std::vector<uint8_t>* rgba, int w, int h,
                const std::vector<XRectangle>* keep = nullptr) {
  // No list keeps every pixel, whereas an empty list keeps none: a window whose shape has no
  // rectangles shows nothing.
  auto kept = [keep](int x, int y) {
    if (!keep) return true;
    // Right and bottom edges lie outside: x 10 with width 5 covers columns 10 to 14.
    for (const XRectangle& r : *keep)
      if (x >= r.x && y >= r.y && x < r.x + static_cast<int>(r.width) && y < r.y + static_cast<int>(r.height)) return true;
    return false;
  };
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const int px = left + x, py = top + y;
      // Must come before the index below is formed, since left and top may be negative or the
      // image may reach past the picture.
      if (px < 0 || py < 0 || px >= w || py >= h || !kept(x, y)) continue;
      const unsigned long p = XGetPixel(image, x, y);
      uint8_t* o = &(*rgba)[(static_cast<size_t>(py) * w + px) * 4];
      // The mask picks the channel's bits and its trailing zeros give the shift: with red mask
      // 0xFF0000 the pixel 0x336699 is shifted by 16 and yields 0x33.
      o[0] = static_cast<uint8_t>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      o[1] = static_cast<uint8_t>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      o[2] = static_cast<uint8_t>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
      // XImage has masks for red, green and blue only, so each copied pixel is made opaque.
      o[3] = 255;
    }
}

// The bounding shape of a shaped window as rectangles moved by (-dx, -dy); false for a window
// without a shape of its own (or a server without the extension).
bool ShapeRectangles(Display* d, Window window, int dx, int dy, std::vector<XRectangle>* out) {
  int eventBase = 0, errorBase = 0;
  if (!XShapeQueryExtension(d, &eventBase, &errorBase)) return false;
  Bool bounding = False, clip = False;
  int bx = 0, by = 0, cx = 0, cy = 0;
  unsigned bw = 0, bh = 0, cw = 0, ch = 0;
  // Without a bounding shape the window shows its whole rectangle; the caller then passes no list
  // and copies everything.
  if (!XShapeQueryExtents(d, window, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch) || !bounding)
    return false;
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(d, window, ShapeBounding, &count, &ordering);
  for (int k = 0; k < count; ++k) {
    XRectangle r = rects[k];
    // Moves from window coordinates to those of the part being read: a rectangle at x 10 in a part
    // that starts at column 4 ends up at 6. XRectangle stores its position as short, hence the
    // cast.
    r.x = static_cast<short>(r.x - dx);
    r.y = static_cast<short>(r.y - dy);
    out->push_back(r);
  }
  if (rects) XFree(rects);
  return true;
}

// The child of the root that holds window (window itself for a top-level one).
Window TopLevelOf(Display* d, Window window) {
  // Climbs parent by parent until the next one is the root. Under a window manager that wraps
  // windows in frames this ends at the frame, which is what the root's stacking order lists. A
  // parent of 0 means window is the root itself.
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, window, &root, &parent, &children, &count)) return window;
    // XQueryTree allocates the list of children even though only the parent is wanted here.
    if (children) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

}  // namespace

std::string XSession::Snapshot(unsigned long window, const std::string& path) {
  Display* d = AsDisplay(Checked());
  // Sends any input still queued, so the pause below starts after the server has handled it.
  Sync();
  // The program under test paints on its own connection: give its UI thread a moment to present.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Sync();
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, window, &attributes)) throw std::runtime_error("no such window");
  XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("XGetImage failed");
  const int w = attributes.width, h = attributes.height;
  // The casts keep the size from being computed in int.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  CopyPixels(image, 0, 0, &rgba, w, h);
  XDestroyImage(image);
  // The windows stacked above its top-level window (menus, lists, drag pictures, dialogs) are
  // drawn over it in stacking order, as the server shows them: the window's own pixels under them
  // are not the screen's.
  const Window rootWindow = DefaultRootWindow(d);
  // The window's top left corner in screen coordinates, needed to place the other windows' pixels
  // in the picture.
  int originX = 0, originY = 0;
  Window child = 0;
  XTranslateCoordinates(d, window, rootWindow, 0, 0, &originX, &originY, &child);
  const Window top = TopLevelOf(d, window);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(d, rootWindow, &root, &parent, &children, &count)) {
    // XQueryTree lists children from bottom to top, so whatever follows top lies above it.
    // Painting in list order leaves the highest window's pixels last, as on the screen.
    bool above = false;
    for (unsigned i = 0; i < count; ++i) {
      if (children[i] == top) {
        above = true;
        continue;
      }
      XWindowAttributes popup;
      // A window that is not viewable covers nothing, and its pixels cannot be read.
      if (!above || !XGetWindowAttributes(d, children[i], &popup) || popup.map_state != IsViewable) continue;
      // The part inside both the window and the screen (an image is read from the screen only).
      const int px = popup.x + popup.border_width, py = popup.y + popup.border_width;
      // Edges of the overlap in screen coordinates. With the window at 100 and 200 wide, and a
      // popup at 250 and 100 wide, x0 is 250 and x1 is min(350, 300) = 300: 50 columns, read from
      // the popup's column 0 and drawn at column 150.
      const int x0 = std::max({px, originX, 0}), y0 = std::max({py, originY, 0});
      const int x1 = std::min({px + popup.width, originX + w, DisplayWidth(d, DefaultScreen(d))});
      const int y1 = std::min({py + popup.height, originY + h, DisplayHeight(d, DefaultScreen(d))});
      // No overlap. This also keeps the unsigned sizes below from wrapping on a negative
      // difference.
      if (x1 <= x0 || y1 <= y0) continue;
      // XGetImage counts from the inside of the border, which is why px and py include the border
      // width.
      XImage* part = XGetImage(d, children[i], x0 - px, y0 - py, static_cast<unsigned>(x1 - x0),
                               static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
      if (!part) continue;
      // A shaped window (the drag picture) shows only inside its bounding shape.
      std::vector<XRectangle> keep;
      // Gets the same offset as the image read above, so that the rectangles and the part share
      // one origin.
      const bool shaped = ShapeRectangles(d, children[i], x0 - px, y0 - py, &keep);
      CopyPixels(part, x0 - originX, y0 - originY, &rgba, w, h, shaped ? &keep : nullptr);
      XDestroyImage(part);
    }
    if (children) XFree(children);
  }
  if (!WritePng(path, w, h, rgba)) throw std::runtime_error("cannot write " + path);
  return std::to_string(w) + "x" + std::to_string(h);
}

void XSession::MoveTo(unsigned long window, int x, int y) {
  Display* d = AsDisplay(Checked());
  int rootX = 0, rootY = 0;
  Window child;
  // XTest moves the pointer in screen coordinates, so the window's point is translated first. The
  // event is not synced here; Mouse does that at its end.
  XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(d, DefaultScreen(d), rootX, rootY, CurrentTime);
}

// Keep this list in step with the branches in Mouse: a name known only here would pass the check
// there and merely move the pointer.
bool XSession::IsMouseAction(const std::string& action) {
  for (const char* a : {"down", "up", "move", "rdown", "rup", "dbl", "wheel", "mdown", "mup"}) {
    if (action == a) return true;
  }
  return false;
}

void XSession::Mouse(unsigned long window, const std::string& action, int x, int y, int count) {
  Checked();
  if (!IsMouseAction(action)) throw std::invalid_argument("usage: mouse down|up|move|rdown|rup|dbl|wheel|mdown|mup X Y [N]");
  // Comes before the buttons, since their events take effect where the pointer is. "move" matches
  // none of the branches below and is complete with this step.
  MoveTo(window, x, y);
  auto click = [this](unsigned button, bool press) { Press(button, true, press); };
  if (action == "down") click(Button1, true);
  else if (action == "up") click(Button1, false);
  else if (action == "rdown") click(Button3, true);
  else if (action == "rup") click(Button3, false);
  else if (action == "mdown") click(Button2, true);
  else if (action == "mup") click(Button2, false);
  else if (action == "dbl") {
    // Both clicks go out without a pause or a sync between them, which keeps them close enough in
    // time to count as a double click.
    for (int i = 0; i < 2; ++i) {
      click(Button1, true);
      click(Button1, false);
    }
  } else if (action == "wheel") {
    // X has no wheel event here: one notch is a press and release of button 4 (up) or button 5
    // (down). A count of -3 sends three pairs on button 5, and 0 sends none.
    const unsigned button = count < 0 ? Button5 : Button4;
    for (int i = 0; i < (count < 0 ? -count : count); ++i) {
      click(button, true);
      click(button, false);
    }
  }
  Sync();
}

unsigned long XSession::KeySymOf(const std::string& keyName) {
  const KeySym sym = XStringToKeysym(keyName.c_str());
  return sym == NoSymbol ? 0 : sym;
}

void XSession::Key(const std::string& action, const std::string& keyName) {
  Display* d = AsDisplay(Checked());
  const KeySym sym = XStringToKeysym(keyName.c_str());
  // Name to keysym, then keysym to the key that carries it in the current keyboard mapping. Code 0
  // therefore means either an unknown name or a symbol that no key has. No Shift is added: on a
  // usual layout "A" presses the same key as "a".
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
  if (!code) throw std::runtime_error("unknown key " + keyName);
  if (action != "down" && action != "up") throw std::invalid_argument("usage: key down|up KEY");
  Press(code, false, action == "down");
  Sync();
}

int XSession::Type(const std::string& text) {
  Display* d = AsDisplay(Checked());
  const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
  int sent = 0;
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E) throw std::invalid_argument("type takes printable ASCII text");
    const KeySym sym = static_cast<KeySym>(c);  // Latin-1 keysyms equal the character codes
    const KeyCode code = XKeysymToKeycode(d, sym);
    // A character that no key produces is left out and not counted in the result.
    if (!code) continue;
    // Group 0, level 0 is what the key gives without modifiers. For "A" that is "a", which
    // differs, so Shift is needed; for "a" it matches.
    const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
    // Shift goes down before the key and up after it. These events skip Press because nothing
    // stays held once the character is done.
    if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
    // Counts events, not characters: "Ab" gives 4 + 2 = 6.
    sent += shifted ? 4 : 2;
  }
  Sync();
  return sent;
}

// Xlib requires the child argument although its value is not used.
bool XSession::RootPoint(unsigned long window, int x, int y, int* rootX, int* rootY) {
  Display* d = AsDisplay(Checked());
  Window child = 0;
  return XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, rootX, rootY, &child) != 0;
}

void XSession::PointerAt(int* rootX, int* rootY) {
  Display* d = AsDisplay(Checked());
  Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned mask = 0;
  // Asked relative to the root, so the first pair of coordinates is the screen position; the
  // remaining results are required by the call and dropped.
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, rootX, rootY, &x, &y, &mask);
}

bool XSession::IsShownOnScreen(unsigned long window) {
  XWindowAttributes attributes;
  // IsViewable needs the window and all its ancestors to be mapped; a mapped window inside an
  // unmapped frame is reported as IsUnviewable and gives false.
  return XGetWindowAttributes(AsDisplay(Checked()), window, &attributes) && attributes.map_state == IsViewable;
}

// DisplayWidth reads Xlib's own record of the default screen, so no request goes to the server.
int XSession::ScreenWidth() { return DisplayWidth(AsDisplay(Checked()), DefaultScreen(AsDisplay(Checked()))); }

int XSession::ScreenHeight() { return DisplayHeight(AsDisplay(Checked()), DefaultScreen(AsDisplay(Checked()))); }
