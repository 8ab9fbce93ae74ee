#include "tools/twhost/HostEditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

Display* AsDisplay(void* d) { return static_cast<Display*>(d); }

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A PNG of 8-bit RGBA rows (filter type 0 per row).
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 4 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const uint8_t* row = rgba.data() + static_cast<size_t>(y) * width * 4;
    raw.insert(raw.end(), row, row + static_cast<size_t>(width) * 4);
  }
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
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

HostEditorWindow::~HostEditorWindow() { Close(); }

void HostEditorWindow::Open(int width, int height) {
  Close();
  if (width <= 0 || height <= 0) throw std::runtime_error("the editor has no size");
  Display* d = XOpenDisplay(nullptr);
  if (!d) throw std::runtime_error("cannot open the X display");
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor)) {
    XCloseDisplay(d);
    throw std::runtime_error("the X server has no XTest extension");
  }
  m_display = d;
  const int screen = DefaultScreen(d);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(d, screen);
  attributes.override_redirect = False;
  m_window = XCreateWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel, &attributes);
  XStoreName(d, m_window, "twhost editor");
  XSelectInput(d, m_window, ExposureMask | StructureNotifyMask);
  XMapWindow(d, m_window);
  // Wait until the window is mapped, so that the plug-in's child shows at once.
  for (;;) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == MapNotify && event.xmap.window == m_window) break;
  }
  m_width = width;
  m_height = height;
  Sync();
}

void HostEditorWindow::Close() {
  if (!m_display) return;
  Display* d = AsDisplay(m_display);
  if (m_window) XDestroyWindow(d, m_window);
  XCloseDisplay(d);
  m_display = nullptr;
  m_window = 0;
}

void HostEditorWindow::Sync() {
  if (m_display) XSync(AsDisplay(m_display), False);
}

std::string HostEditorWindow::Snapshot(const std::string& path) {
  if (!m_display) throw std::runtime_error("no editor window is open");
  Display* d = AsDisplay(m_display);
  Sync();
  // The plug-in paints on its own connection: give its UI thread a moment to present.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Sync();
  XWindowAttributes attributes;
  XGetWindowAttributes(d, m_window, &attributes);
  XImage* image = XGetImage(d, m_window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("XGetImage failed");
  const int w = attributes.width, h = attributes.height;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      uint8_t* o = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      o[0] = static_cast<uint8_t>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      o[1] = static_cast<uint8_t>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      o[2] = static_cast<uint8_t>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
      o[3] = 255;
    }
  XDestroyImage(image);
  if (!WritePng(path, w, h, rgba)) throw std::runtime_error("cannot write " + path);
  return std::to_string(w) + "x" + std::to_string(h);
}

void HostEditorWindow::MoveTo(int x, int y) {
  Display* d = AsDisplay(m_display);
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(d, m_window, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(d, DefaultScreen(d), rootX, rootY, CurrentTime);
}

void HostEditorWindow::Mouse(const std::string& action, int x, int y, int count) {
  if (!m_display) throw std::runtime_error("no editor window is open");
  Display* d = AsDisplay(m_display);
  MoveTo(x, y);
  auto click = [d](unsigned button, bool press) { XTestFakeButtonEvent(d, button, press ? True : False, CurrentTime); };
  if (action == "down") click(Button1, true);
  else if (action == "up") click(Button1, false);
  else if (action == "rdown") click(Button3, true);
  else if (action == "rup") click(Button3, false);
  else if (action == "dbl") {
    for (int i = 0; i < 2; ++i) {
      click(Button1, true);
      click(Button1, false);
    }
  } else if (action == "wheel") {
    const unsigned button = count < 0 ? Button5 : Button4;
    for (int i = 0; i < (count < 0 ? -count : count); ++i) {
      click(button, true);
      click(button, false);
    }
  } else if (action != "move") {
    throw std::runtime_error("usage: editor mouse down|up|move|rdown|rup|dbl|wheel X Y [N]");
  }
  Sync();
}

void HostEditorWindow::Key(const std::string& action, const std::string& keyName) {
  if (!m_display) throw std::runtime_error("no editor window is open");
  Display* d = AsDisplay(m_display);
  const KeySym sym = XStringToKeysym(keyName.c_str());
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
  if (!code) throw std::runtime_error("unknown key " + keyName);
  if (action != "down" && action != "up") throw std::runtime_error("usage: editor key down|up KEY");
  XTestFakeKeyEvent(d, code, action == "down" ? True : False, CurrentTime);
  Sync();
}

void HostEditorWindow::Type(const std::string& text) {
  if (!m_display) throw std::runtime_error("no editor window is open");
  Display* d = AsDisplay(m_display);
  const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E) throw std::runtime_error("editor type takes printable ASCII text");
    const KeySym sym = static_cast<KeySym>(c);  // Latin-1 keysyms equal the character codes
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (!code) continue;
    const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
    if (shifted) XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(d, shift, False, CurrentTime);
  }
  Sync();
}
