// Waits on an X display, as a user looks at the screen, until a window with a given title is shown
// (a child of the root, or inside a window manager's frame), or, with "gone", until none is,
// polling for up to 30 seconds. Prints "shown 0xID focus 0xID" (the window, and the window that
// holds the keyboard focus once it has had two seconds to take it) or "gone"; with "focused", waits
// until the window holds the keyboard focus too, as a user does before typing into it; with --wm
// instead of a title, waits until a window manager has said it runs (_NET_SUPPORTING_WM_CHECK on
// the root) and prints "wm"; with --held, prints at once the keys and mouse buttons held down on
// the display (key names, "button N"), or "none". Exits with status 1 when the time runs out.
//   twedit_xwait DISPLAY TITLE|--wm|--held [gone|focused]
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#undef Window
#undef Status

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// A viewable window named title below parent, at most depth levels down; 0 when none.
unsigned long ShownWithTitle(Display* d, const char* title, ::Window parent, int depth) {
  ::Window rootReturn = 0, parentReturn = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, parent, &rootReturn, &parentReturn, &children, &count)) return 0;
  unsigned long found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    char* name = nullptr;
    if (XFetchName(d, children[i], &name) && name) {
      if (std::strcmp(name, title) == 0) found = children[i];
      XFree(name);
    }
    if (!found && depth > 1) found = ShownWithTitle(d, title, children[i], depth - 1);
  }
  if (children) XFree(children);
  return found;
}

unsigned long ShownWithTitle(Display* d, const char* title) { return ShownWithTitle(d, title, DefaultRootWindow(d), 3); }

// Whether the keyboard focus is the window or inside it (a toolkit may focus a child of its own).
bool HoldsFocus(Display* d, ::Window window, ::Window* focus) {
  int revert = 0;
  XGetInputFocus(d, focus, &revert);
  for (::Window w = *focus; w && w != DefaultRootWindow(d);) {
    if (w == window) return true;
    ::Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &rootReturn, &parent, &children, &count)) return false;
    if (children) XFree(children);
    w = parent;
  }
  return false;
}

bool WindowManagerRuns(Display* d) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool runs = XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                                       False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                    data && count == 1;
  if (data) XFree(data);
  return runs;
}

// The keys and buttons down on the display, "none" when there are none.
void PrintHeld(Display* d) {
  char keys[32] = {};
  XQueryKeymap(d, keys);
  std::string held;
  auto add = [&held](const std::string& item) { held += (held.empty() ? "" : " ") + item; };
  for (int code = 0; code < 256; ++code) {
    if (!(keys[code / 8] & (1 << (code % 8)))) continue;
    const KeySym sym = XkbKeycodeToKeysym(d, static_cast<KeyCode>(code), 0, 0);
    const char* name = sym == NoSymbol ? nullptr : XKeysymToString(sym);
    add(name ? name : "key " + std::to_string(code));
  }
  ::Window root = 0, child = 0;
  int rx = 0, ry = 0, x = 0, y = 0;
  unsigned mask = 0;
  XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &x, &y, &mask);
  for (int button = 1; button <= 5; ++button)
    if (mask & (Button1Mask << (button - 1))) add("button " + std::to_string(button));
  std::printf("%s\n", held.empty() ? "none" : held.c_str());
}

// A window destroyed between the query and its questions is no error worth stopping for.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc == 4 ? argv[3] : "";
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(mode, "gone") != 0 && std::strcmp(mode, "focused") != 0)) {
    std::fprintf(stderr, "usage: twedit_xwait DISPLAY TITLE|--wm|--held [gone|focused]\n");
    return 2;
  }
  Display* d = XOpenDisplay(argv[1]);
  if (!d) {
    std::fprintf(stderr, "twedit_xwait: cannot open display %s\n", argv[1]);
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  if (std::strcmp(argv[2], "--held") == 0) {
    PrintHeld(d);
    XCloseDisplay(d);
    return 0;
  }
  const bool gone = std::strcmp(mode, "gone") == 0, focused = std::strcmp(mode, "focused") == 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 1;
  while (std::chrono::steady_clock::now() < end) {
    if (std::strcmp(argv[2], "--wm") == 0) {
      if (!WindowManagerRuns(d)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      std::printf("wm\n");
      status = 0;
      break;
    }
    const unsigned long shown = ShownWithTitle(d, argv[2]);
    if (gone && !shown) {
      std::printf("gone\n");
      status = 0;
      break;
    }
    if (!gone && shown) {
      // The window takes the keyboard just after it is mapped: give it a moment to.
      ::Window focus = 0;
      const auto settle = focused ? end : std::chrono::steady_clock::now() + std::chrono::seconds(2);
      bool in = false;
      while (!(in = HoldsFocus(d, shown, &focus)) && std::chrono::steady_clock::now() <= settle)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::printf("shown 0x%lx focus 0x%lx\n", shown, static_cast<unsigned long>(focus));
      status = focused && !in ? 1 : 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XCloseDisplay(d);
  return status;
}
