/*
 * Gives a plug-in's editor a mapped top-level window on its own X connection and passes snapshots,
 * mouse and key input on to the session that holds this connection. Open must come before any
 * input or snapshot, which otherwise throw; Close destroys the window and then drops the
 * connection. The window tree can be listed without an open window, over a temporary connection.
 */
#include "tools/twhost/HostEditorWindow.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

Display* AsDisplay(void* d) { return static_cast<Display*>(d); }

// Lists the children of parent, then each child's own, depth first.
void ListBelow(Display* d, ::Window parent, int depth, std::vector<std::string>* out) {
  ::Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, parent, &root, &up, &children, &count)) return;
  // The list is copied and the server's memory freed before the recursion, so no level holds Xlib
  // memory while deeper ones run.
  const std::vector<::Window> list(children, children + count);
  if (children) XFree(children);
  for (::Window w : list) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) continue;
    char* name = nullptr;
    XFetchName(d, w, &name);
    char line[512];
    // A long window name is cut to fit: the line holds at most 511 characters.
    std::snprintf(line, sizeof line, "%d 0x%lx \"%s\" %d,%d %dx%d %s", depth, static_cast<unsigned long>(w),
                  name ? name : "", a.x, a.y, a.width, a.height, a.map_state == IsUnmapped ? "unmapped" : "mapped");
    if (name) XFree(name);
    out->push_back(line);
    ListBelow(d, w, depth + 1, out);
  }
}

}  // namespace

HostEditorWindow::~HostEditorWindow() { Close(); }

void HostEditorWindow::Open(int width, int height) {
  Close();
  // X refuses windows of zero width or height. Checking before the session opens leaves the object
  // closed after this error.
  if (width <= 0 || height <= 0) throw std::runtime_error("the editor has no size");
  m_session.Open();
  Display* d = AsDisplay(m_session.DisplayHandle());
  const int screen = DefaultScreen(d);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(d, screen);
  attributes.override_redirect = False;
  m_window = XCreateWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel, &attributes);
  XStoreName(d, m_window, "twhost editor");
  // The event mask must be set before the window is mapped; otherwise its MapNotify could be
  // missed and the loop below would wait forever.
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
  m_session.Sync();
}

void HostEditorWindow::Close() {
  if (!m_session.IsOpen()) return;
  // The window goes first, because destroying it needs the connection that the next line closes.
  if (m_window) XDestroyWindow(AsDisplay(m_session.DisplayHandle()), m_window);
  m_session.Close();
  // IsOpen tests this id, so it has to return to zero.
  m_window = 0;
}

std::string HostEditorWindow::Tree(bool fromRoot) {
  if (!fromRoot && !m_window) return "0";
  // The root's tree may be asked for before any editor window exists: a connection of its own.
  Display* own = m_session.IsOpen() ? nullptr : XOpenDisplay(nullptr);
  // An open session is reused; only a connection made here is closed again below.
  Display* d = own ? own : (m_session.IsOpen() ? AsDisplay(m_session.DisplayHandle()) : nullptr);
  if (!d) throw std::runtime_error("cannot open the display");
  XSync(d, False);
  std::vector<std::string> lines;
  // Direct children are listed at depth 0, their children at depth 1.
  ListBelow(d, fromRoot ? DefaultRootWindow(d) : m_window, 0, &lines);
  if (own) XCloseDisplay(own);
  std::string text = std::to_string(lines.size());
  for (const std::string& l : lines) text += "; " + l;
  return text;
}

void HostEditorWindow::CheckOpen() const {
  if (!m_session.IsOpen()) throw std::runtime_error("no editor window is open");
}

std::string HostEditorWindow::Snapshot(const std::string& path) {
  CheckOpen();
  return m_session.Snapshot(m_window, path);
}

void HostEditorWindow::Mouse(const std::string& action, int x, int y, int count) {
  CheckOpen();
  if (!XSession::IsMouseAction(action)) throw std::runtime_error("usage: editor mouse down|up|move|rdown|rup|dbl|wheel X Y [N]");
  m_session.Mouse(m_window, action, x, y, count);
}

void HostEditorWindow::Key(const std::string& action, const std::string& keyName) {
  CheckOpen();
  try {
    // A bad action or key name becomes a usage message; other exceptions pass through.
    m_session.Key(action, keyName);
  } catch (const std::invalid_argument&) {
    throw std::runtime_error("usage: editor key down|up KEY");
  }
}

void HostEditorWindow::Type(const std::string& text) {
  CheckOpen();
  try {
    m_session.Type(text);
  } catch (const std::invalid_argument&) {
    throw std::runtime_error("editor type takes printable ASCII text");
  }
}
