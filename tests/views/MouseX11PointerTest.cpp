// The pointer services on a real X server: the work area comes from the root window's
// _NET_WORKAREA (the current desktop's entry) and falls back to the screen; moving the pointer
// warps the server's pointer, as a second client (python3 over libX11) sees it.
#include <gtest/gtest.h>

#include "platform/ui/window/Pointer.h"
#include "platform/ui/window/Window.h"
#include "platform/ui/backends/X11Backend.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"

namespace {

std::string RootTool(const std::string& display, std::vector<std::string> args) {
  std::vector<std::string> argv = {"/usr/bin/python3", twtest::FixturePath("views/x11_root.py"), display};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  EXPECT_EQ(twtest::RunCommand(argv, &out), 0) << out;
  return out;
}

TEST(MouseX11Pointer, WorkAreaAndPointerWarpComeFromTheServer) {
  twtest::PrivateXServer server(320, 240);
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  std::unique_ptr<X11WindowBackend> x11 = X11WindowBackend::Open(server.display().c_str());
  ASSERT_TRUE(x11);
  IWindowBackend* previous = WindowSystem::Instance().SetBackend(x11.get());

  EXPECT_EQ(GetMonitorWorkArea(nullptr), CRect(0, 0, 320, 240));
  // Two desktops; the second is current.
  RootTool(server.display(), {"cardinals", "_NET_WORKAREA", "0", "24", "320", "200", "10", "0", "300", "240"});
  RootTool(server.display(), {"cardinals", "_NET_CURRENT_DESKTOP", "1"});
  EXPECT_EQ(GetMonitorWorkArea(nullptr), CRect(10, 0, 310, 240));
  RootTool(server.display(), {"cardinals", "_NET_CURRENT_DESKTOP", "0"});
  EXPECT_EQ(GetMonitorWorkArea(nullptr), CRect(0, 24, 320, 224));

  SetCursorPos(100, 50);
  x11->Sync();
  EXPECT_EQ(RootTool(server.display(), {"pointer"}), "100,50\n");
  CPoint p;
  GetCursorPos(&p);
  EXPECT_EQ(p, CPoint(100, 50));

  WindowSystem::Instance().SetBackend(previous);
}

}  // namespace
