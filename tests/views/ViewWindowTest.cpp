// The view window on the headless window system: exact client size and the view area in grid
// units, area repaints in pixels, clicks as mouse events (the release through the claiming link
// only once a capture is claimed), and the close box hiding the window with output 1 following.
#include "platform/ui/HeadlessInput.h"
#include "platform/ui/WindowMessages.h"
#include "tests/views/MouseInputTestKit.h"
#include "views/InstMouseEvents.h"
#include "views/InstViewWindow.h"

namespace {

namespace VW = ViewWindowPins;

class ViewWindowTest : public MouseInputTest {
 public:
  ViewWindowTest() {
    view = Make<CInstViewWindow>(1189);
    show = FeedBool(view, VW::In::kShow, true);
    FeedInt(view, VW::In::kWidth, 400);
    FeedInt(view, VW::In::kHeight, 300);
    FeedString(view, VW::In::kTitle, "View");
    shown = Watch(view, {VW::Out::kShown});
    shown->triggers.clear();
  }
  twtest::DrawingCase drawing;  // starts the drawing library the window paints with
  CInstViewWindow* view = nullptr;
  ViewProbe* show = nullptr;
  ViewProbe* shown = nullptr;
};

TEST_F(ViewWindowTest, ShowsAtTheClientSizeAndAnswersItsAreas) {
  ASSERT_FALSE(view->IsShown());
  view->L2R_TriggerId(NewId(), VW::In::kShow);
  Window* window = view->GetWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_EQ(window->GetClientRect(), CRect(0, 0, 400, 300));
  EXPECT_EQ(window->GetTitle(), "View");
  EXPECT_EQ(shown->triggers.size(), 1u);
  EXPECT_TRUE(view->R2L_GetBoolean(NewId(), VW::Out::kShown));
  EXPECT_TRUE(RectIs(*view->R2L_GetViewArea(NewId(), 0), 0, 0, 50, 37.5f));
  Gdiplus::RectF control(1, 2, 3, 4);
  CWndArea* area = view->R2L_GetWndArea(NewId(), &control, 2.0f, 0);
  EXPECT_TRUE(RectIs(area->GetRect(), 8, 16, 24, 32));
  EXPECT_EQ(area->GetParent()->GetWnd(), window);

  ViewProbe* below = ProbeBelow(view);
  window->UpdateWindow();
  below->draws.clear();
  Gdiplus::RectF repaint(1, 1, 2, 2);
  view->R2L_RedrawViewArea(NewId(), &repaint, 0);
  window->UpdateWindow();
  ASSERT_EQ(below->draws.size(), 1u);
  EXPECT_TRUE(below->draws[0].hasRepaint);
  EXPECT_TRUE(RectIs(below->draws[0].repaint, 8, 8, 16, 16));
  EXPECT_FLOAT_EQ(below->draws[0].scale, 8.0f);

  // The close box hides the window; input 0 shows it again.
  window->SendMessage(WM_CLOSE);
  EXPECT_FALSE(window->IsVisible());
  EXPECT_FALSE(view->R2L_GetBoolean(NewId(), VW::Out::kShown));
  EXPECT_EQ(shown->triggers.size(), 2u);
  view->L2R_TriggerId(NewId(), VW::In::kShow);
  EXPECT_TRUE(view->IsShown());
  show->flag = false;
  view->L2R_TriggerId(NewId(), VW::In::kTitle);
  EXPECT_FALSE(window->IsVisible());
}

TEST_F(ViewWindowTest, ClicksArriveAsEventsAndACapturedReleaseAsCaptureEnd) {
  view->L2R_TriggerId(NewId(), VW::In::kShow);
  Window* window = view->GetWindow();
  CInst* down = Make(89);
  CInst* up = Make(213);
  Connect(view->GetOutputAt(0), down->GetInput(0));
  Connect(view->GetOutputAt(0), up->GetInput(0));
  ViewProbe* downFired = Watch(down, {MouseClickPins::Out::kTrigger});
  ViewProbe* upFired = Watch(up, {MouseClickPins::Out::kTrigger});
  HeadlessInput::Click(window, CPoint(80, 40));
  EXPECT_EQ(downFired->triggers.size(), 1u);
  EXPECT_EQ(upFired->triggers.size(), 1u);
  EXPECT_FLOAT_EQ(down->R2L_GetFloat(NewId(), 0), 10.0f);
  EXPECT_FLOAT_EQ(down->R2L_GetFloat(NewId(), 1), 5.0f);

  // A component claims the mouse: the release goes through its link alone, as a capture end.
  ViewProbe* claimer = ProbeBelow(view);
  claimer->GetInput(0)->R2L_CaptureMouse(NewId());
  HeadlessInput::MouseDown(window, CPoint(16, 16));  // a press clears the links' capture flags
  claimer->GetInput(0)->R2L_CaptureMouse(NewId());
  const size_t before = claimer->mousePositions.size();
  HeadlessInput::MouseUp(window, CPoint(24, 24));
  EXPECT_EQ(upFired->triggers.size(), 1u);
  EXPECT_EQ(claimer->mousePositions.size(), before + 1);
  view->R2L_ReleaseMouse(NewId(), 0);
}

}  // namespace
