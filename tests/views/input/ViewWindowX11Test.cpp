// The view window as a real X window under a private Xvfb, checked by a second X client (python3
// over libX11 and XTest): the client area is exactly 400 x 300, a click reaches the left-down and
// left-up components, and the window manager's close message hides the window and output 1 reads
// false.
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/backends/X11Backend.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XdndDragSource.h"
#include "tests/views/MouseInputTestKit.h"
#include "views/input/InstDroppedFiles.h"
#include "views/input/InstMouseEvents.h"
#include "views/input/InstViewWindow.h"

namespace {

// Runs the helper script as a separate process on the given display and returns its output. A
// non-zero exit marks the test as failed and prints that output, but the function still returns
// it, so callers carry on.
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
  // The loop is started in manual mode, so pending work runs when the test calls it through the
  // pump below.
  ASSERT_TRUE(loop.StartManual(0));
  x11->Attach();
  auto pump = [&] {
    // Several rounds, because handling one event can queue more requests or pending work that a
    // single pass would leave behind.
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
    // The native window is looked up after the show trigger and a pump, once the window exists on
    // the server.
    const std::string xid = std::to_string(x11->NativeWindow(view->GetWindow()));
    const std::string geometry = XClient(server.display(), {"geometry", xid});
    EXPECT_NE(geometry.find(" 400x300"), std::string::npos) << geometry;
    // A click 40 pixels into the window (no window manager: the position is on the root).
    const int x = std::stoi(geometry), y = std::stoi(geometry.substr(geometry.find(',') + 1));
    // The window shows 8 pixels per grid unit, so 40 and 24 pixels must arrive as 5 and 3.
    XClient(server.display(), {"click", std::to_string(x + 40), std::to_string(y + 24)});
    pump();
    EXPECT_EQ(downFired->triggers.size(), 1u);
    EXPECT_EQ(upFired->triggers.size(), 1u);
    EXPECT_FLOAT_EQ(down->R2L_GetFloat(NewId(), MouseClickPins::Out::kX), 5.0f);
    EXPECT_FLOAT_EQ(down->R2L_GetFloat(NewId(), MouseClickPins::Out::kY), 3.0f);

    XClient(server.display(), {"close", xid});
    pump();
    // Closing hides the window but keeps the object, which is why it can still be asked here and
    // is destroyed explicitly.
    EXPECT_FALSE(view->GetWindow()->IsVisible());
    EXPECT_FALSE(view->R2L_GetBoolean(NewId(), ViewWindowPins::Out::kShown));
    view->GetWindow()->Destroy();
  }
  // Lets the destruction be processed while the backend is still attached.
  pump();
  x11->Detach();
  loop.Stop();
}

// Files dragged onto the view window by another X client reach the drop target on its chain:
// over while the drag moves, then the drop with the local paths that pass its filter.
TEST_F(MouseInputTest, ViewWindowUnderXvfbTakesFileDrags) {
  twtest::PrivateXServer server(640, 480);
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  twtest::DrawingCase drawing;
  std::unique_ptr<X11WindowBackend> x11 = X11WindowBackend::Open(server.display().c_str());
  ASSERT_TRUE(x11);
  UiLoop& loop = UiLoop::Instance();
  ASSERT_TRUE(loop.StartManual(0));
  x11->Attach();
  {
    // Declared inside the block so that the drag source's connection ends before the backend is
    // detached.
    twtest::XdndDragSource source(server.display());
    ASSERT_TRUE(source.IsOpen());
    auto pump = [&] {
      for (int i = 0; i < 4; ++i) {
        // The source and the window answer each other's messages on this one thread, so the source
        // must be served in every round or the drag would stall.
        source.Serve();
        x11->Sync();
        x11->ProcessEvents();
        loop.RunPending();
      }
    };
    auto* view = Make<CInstViewWindow>(1189);
    FeedBool(view, ViewWindowPins::In::kShow, true);
    FeedInt(view, ViewWindowPins::In::kWidth, 200);
    FeedInt(view, ViewWindowPins::In::kHeight, 100);
    auto* drop = Below<CInstMouseDropFiles>(662, view);
    namespace Drop = MouseDropFilesPins;
    // At 8 pixels per unit this covers 80 by 80 pixels, so the drag position (24, 40) falls inside
    // and reads as (3, 5).
    FeedArea(drop, Drop::In::kArea, Gdiplus::RectF(0, 0, 10, 10));
    FeedString(drop, Drop::In::kExtensions, "wav");
    ViewProbe* fired = Watch(drop, {Drop::Out::kOver, Drop::Out::kDropped});
    view->L2R_TriggerId(NewId(), ViewWindowPins::In::kShow);
    pump();
    const unsigned long xid = x11->NativeWindow(view->GetWindow());

    // One entry per reason to keep or drop: the text file fails the extension filter, the second
    // is kept with %20 decoded to a space, and the web address ends in .wav but is no local file.
    source.SetUriList("file:///tmp/notes.txt\r\nfile:///tmp/my%20kick.wav\r\nhttp://example.com/b.wav\r\n");
    source.Enter(xid);
    source.Position(xid, 24, 40);
    pump();
    EXPECT_TRUE(drop->R2L_GetBoolean(NewId(), Drop::Out::kOver));
    EXPECT_FLOAT_EQ(drop->R2L_GetFloat(NewId(), Drop::Out::kX), 3.0f);
    EXPECT_FLOAT_EQ(drop->R2L_GetFloat(NewId(), Drop::Out::kY), 5.0f);
    fired->triggers.clear();
    source.Drop(xid);
    pump();
    // The dropped output fires before the over state falls, so whoever reacts to the drop comes
    // first.
    EXPECT_EQ(Fired(fired), std::vector<int>({Drop::Out::kDropped, Drop::Out::kOver}));
    EXPECT_FALSE(drop->R2L_GetBoolean(NewId(), Drop::Out::kOver));
    const StringArray* files = drop->R2L_GetStringArray(NewId(), Drop::Out::kFiles);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->size(), 1u);
    EXPECT_STREQ((*files)[0].GetString(), "/tmp/my kick.wav");
    // The target must also report back: the source gets one finished message, and it says the drop
    // was accepted.
    ASSERT_EQ(source.finished.size(), 1u);
    EXPECT_TRUE(source.finished[0].accept);
    view->GetWindow()->Destroy();
  }
  // The pump went out of scope with the drag source, so the backend is synced and its remaining
  // events are handled directly.
  x11->Sync();
  x11->ProcessEvents();
  x11->Detach();
  loop.Stop();
}

}  // namespace
