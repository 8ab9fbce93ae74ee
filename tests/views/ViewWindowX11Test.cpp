// The view window as a real X window under a private Xvfb, checked by a second X client (python3
// over libX11 and XTest): the client area is exactly 400 x 300, a click reaches the left-down and
// left-up components, and the window manager's close message hides the window and output 1 reads
// false.
#include "platform/ui/UiLoop.h"
#include "platform/ui/X11Backend.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"
#include "tests/views/MouseInputTestKit.h"
#include "views/InstMouseEvents.h"
#include "views/InstViewWindow.h"

namespace {

std::string XClient(const std::string& display, std::vector<std::string> args) {
  std::vector<std::string> argv = {"/usr/bin/python3", twtest::FixturePath("views/x11_root.py"), display};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  EXPECT_EQ(twtest::RunCommand(argv, &out), 0) << out;
  return out;
}

TEST_F(MouseInputTest, ViewWindowUnderXvfbSizesClicksAndCloses) {
  twtest::PrivateXServer server(640, 480);
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  twtest::DrawingCase drawing;
  std::unique_ptr<X11WindowBackend> x11 = X11WindowBackend::Open(server.display().c_str());
  ASSERT_TRUE(x11);
  UiLoop& loop = UiLoop::Instance();
  ASSERT_TRUE(loop.StartManual(0));
  x11->Attach();
  auto pump = [&] {
    for (int i = 0; i < 5; ++i) {
      x11->Sync();
      x11->ProcessEvents();
      loop.RunPending();
    }
  };
  {
    auto* view = Make<CInstViewWindow>(1189);
    FeedBool(view, ViewWindowPins::In::kShow, true);
    FeedInt(view, ViewWindowPins::In::kWidth, 400);
    FeedInt(view, ViewWindowPins::In::kHeight, 300);
    CInst* down = Make(89);
    CInst* up = Make(213);
    Connect(view->GetOutputAt(0), down->GetInput(0));
    Connect(view->GetOutputAt(0), up->GetInput(0));
    ViewProbe* downFired = Watch(down, {MouseClickPins::Out::kTrigger});
    ViewProbe* upFired = Watch(up, {MouseClickPins::Out::kTrigger});
    view->L2R_TriggerId(NewId(), ViewWindowPins::In::kShow);
    pump();
    const std::string xid = std::to_string(x11->NativeWindow(view->GetWindow()));
    const std::string geometry = XClient(server.display(), {"geometry", xid});
    EXPECT_NE(geometry.find(" 400x300"), std::string::npos) << geometry;
    // A click 40 pixels into the window (no window manager: the position is on the root).
    const int x = std::stoi(geometry), y = std::stoi(geometry.substr(geometry.find(',') + 1));
    XClient(server.display(), {"click", std::to_string(x + 40), std::to_string(y + 24)});
    pump();
    EXPECT_EQ(downFired->triggers.size(), 1u);
    EXPECT_EQ(upFired->triggers.size(), 1u);
    EXPECT_FLOAT_EQ(down->R2L_GetFloat(NewId(), MouseClickPins::Out::kX), 5.0f);
    EXPECT_FLOAT_EQ(down->R2L_GetFloat(NewId(), MouseClickPins::Out::kY), 3.0f);

    XClient(server.display(), {"close", xid});
    pump();
    EXPECT_FALSE(view->GetWindow()->IsVisible());
    EXPECT_FALSE(view->R2L_GetBoolean(NewId(), ViewWindowPins::Out::kShown));
    view->GetWindow()->Destroy();
  }
  pump();
  x11->Detach();
  loop.Stop();
}

}  // namespace
