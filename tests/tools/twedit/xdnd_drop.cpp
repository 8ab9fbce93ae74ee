// A drag source of the test's own: drops one file on the top-level X window with a given title,
// through the XDND protocol (enter, position, drop), answering the target's requests for
// text/uri-list. Prints "status=0|1 finished=0|1" (whether the target accepted, and finished).
//   twedit_xdnd_drop DISPLAY TITLE X Y PATH
#include <X11/Xlib.h>
#undef Window
#undef Status

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/XdndDragSource.h"

namespace {

// The window named title below root, depth first; 0 when none.
unsigned long FindByTitle(Display* d, ::Window root, const char* title) {
  ::Window parent = 0, rootReturn = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, root, &rootReturn, &parent, &children, &count)) return 0;
  unsigned long found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(d, children[i], &name) && name) {
      if (std::strcmp(name, title) == 0) found = children[i];
      XFree(name);
    }
    if (!found) found = FindByTitle(d, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

// Serves the target until done() or a second has gone.
template <typename Done>
void ServeUntil(twtest::XdndDragSource& source, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    source.Serve();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fputs("usage: twedit_xdnd_drop DISPLAY TITLE X Y PATH\n", stderr);
    return 2;
  }
  Display* d = XOpenDisplay(argv[1]);
  if (!d) return std::fputs("no display\n", stderr), 1;
  const unsigned long target = FindByTitle(d, DefaultRootWindow(d), argv[2]);
  XCloseDisplay(d);
  if (!target) return std::fputs("no window of that title\n", stderr), 1;
  twtest::XdndDragSource source(argv[1]);
  if (!source.IsOpen()) return 1;
  source.SetUriList(std::string("file://") + argv[5] + "\r\n");
  source.Enter(target);
  source.Position(target, std::atoi(argv[3]), std::atoi(argv[4]));
  ServeUntil(source, [&] { return !source.statuses.empty() && source.statuses.back().accept; });
  source.Drop(target);
  ServeUntil(source, [&] { return !source.finished.empty(); });
  std::printf("status=%d finished=%d\n", !source.statuses.empty() && source.statuses.back().accept ? 1 : 0,
              !source.finished.empty() && source.finished.back().accept ? 1 : 0);
  return 0;
}
