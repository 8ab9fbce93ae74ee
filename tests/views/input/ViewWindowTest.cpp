// The view window on the headless window system: exact client size and the view area in grid
// units, area repaints in pixels, clicks as mouse events (the release through the claiming link
// only once a capture is claimed), the close box hiding the window with output 1 following, file
// drags as file events, and controls on its chain opening over it.
#include "engine/moduletypes/SchematicControlArea.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/menus/Menu.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/WindowMessages.h"
#include "tests/views/MouseInputTestKit.h"
#include "views/dialogs/InstDropList.h"
#include "views/input/InstDroppedFiles.h"
#include "views/text/InstEditBox.h"
#include "views/input/InstMouseEvents.h"
#include "views/dialogs/InstPopupList.h"
#include "views/input/InstViewWindow.h"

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

// Another window that shows a view (a front panel, say): answers window areas of its own and
// records where menus were tracked over it.
class OtherWindowSource : public ViewProbe, public ISchematicControlParent {
 public:
  explicit OtherWindowSource(CInstCustom* parent) : ViewProbe(parent), area(this) { area.SetParent(this); }
  CWndArea* R2L_GetWndArea(TriggerId, Gdiplus::RectF* rect, float, int) override {
    area.SetRect(Gdiplus::RectF(rect->X * 4, rect->Y * 4, rect->Width * 4, rect->Height * 4));
    return &area;
  }
  unsigned TrackPopupMenu(CPoint clientPoint, const Menu&) override {
    menuPoints.push_back(clientPoint);
    return 0;
  }
  Window* GetWnd() override { return nullptr; }
  CSchematicControlArea area;
  std::vector<CPoint> menuPoints;
};

TEST_F(ViewWindowTest, ControlsOpenOverTheWindowWhoseViewGotTheLastEvent) {
  view->L2R_TriggerId(NewId(), VW::In::kShow);
  Window* window = view->GetWindow();
  MenuRecorder menus;
  // A drop list whose View input reaches another window first, then the view window.
  auto* other = new OtherWindowSource(module);
  module->GetContents()->AddChild(other);
  auto* list = Make<CInstGuiDropList>(237);
  Connect(other->AddOut(), list->GetInput(DropListPins::In::kView));
  Connect(view->GetOutputAt(0), list->GetInput(DropListPins::In::kView));
  FeedFloat(list, DropListPins::In::kX, 2.0f);
  FeedFloat(list, DropListPins::In::kY, 3.0f);
  FeedString(list, DropListPins::In::kItems, "Red,Blue");
  auto show = [&] { list->L2R_TriggerId(NewId(), DropListPins::In::kShow); };

  show();  // no window has had an event yet: the first answer
  EXPECT_EQ(other->menuPoints, std::vector<CPoint>{CPoint(8, 12)});
  EXPECT_TRUE(menus.Menus().empty());

  HeadlessInput::MouseMove(window, CPoint(100, 100));
  show();  // over the view window, at (2, 3) x 8 in its client area
  ASSERT_EQ(menus.Menus().size(), 1u);
  EXPECT_EQ(menus.Menus()[0].at, window->ClientToScreen(CPoint(16, 24)));
  EXPECT_EQ(other->menuPoints.size(), 1u);

  synth->SetCurrentView(other);  // the other window sends an event
  show();
  EXPECT_EQ(other->menuPoints.size(), 2u);
  EXPECT_EQ(menus.Menus().size(), 1u);
  synth->SetCurrentView(nullptr);
}

TEST_F(ViewWindowTest, EditBoxesAndPopupListsOpenInTheViewWindow) {
  ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  view->L2R_TriggerId(NewId(), VW::In::kShow);
  Window* window = view->GetWindow();
  auto* edit = Below<CInstGuiEdit>(193, view);
  FeedArea(edit, GuiEditPins::In::kArea, Gdiplus::RectF(2, 3, 10, 2));
  auto* popup = Below<CInstGuiPopupList>(194, view);
  FeedArea(popup, PopupListPins::In::kArea, Gdiplus::RectF(2, 10, 10, 2));
  FeedString(popup, PopupListPins::In::kItems, "a,b,c");
  popup->RefreshLinks();
  ASSERT_EQ(synth->GetSchematicWindow(), nullptr);  // a view window needs none

  HeadlessInput::Click(window, CPoint(20, 28));
  Window* control = edit->GetEdit().GetWindow();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetParent(), window);
  // The area (16, 24, 80, 16) in the window's pixels, inset as edit boxes are.
  EXPECT_EQ(control->GetWindowRect().TopLeft(), window->ClientToScreen(CPoint(17, 25)));
  control->Destroy();

  // The edit box claimed the mouse at its press; the release ended that claim, so the next press
  // reaches the popup list.
  HeadlessInput::MouseDown(window, CPoint(20, 84));
  Window* list = popup->GetList().GetWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetOwner(), window);
  EXPECT_EQ(list->GetWindowRect().left, window->ClientToScreen(CPoint(16, 0)).x);
  for (Window* w : WindowSystem::Instance().TopLevelWindows())
    if (w != window) w->Destroy();
  WindowSystem::Instance().ReleaseCapture();
  UiLoop::Instance().RunPending();
  UiLoop::Instance().Stop();
}

TEST_F(ViewWindowTest, FileDragsReachTheDropTarget) {
  view->L2R_TriggerId(NewId(), VW::In::kShow);
  Window* window = view->GetWindow();
  auto* drop = Below<CInstMouseDropFiles>(662, view);
  FeedArea(drop, MouseDropFilesPins::In::kArea, Gdiplus::RectF(0, 0, 10, 10));
  FeedString(drop, MouseDropFilesPins::In::kExtensions, "wav");
  namespace Out = MouseDropFilesPins::Out;
  ViewProbe* fired = Watch(drop, {Out::kOver, Out::kDropped});
  const std::vector<std::string> files = {"/x/a.txt", "/x/b.wav"};
  HeadlessInput::FileDragOver(window, CPoint(16, 24), files);
  EXPECT_TRUE(drop->R2L_GetBoolean(NewId(), Out::kOver));
  HeadlessInput::FileDragLeave(window);
  EXPECT_FALSE(drop->R2L_GetBoolean(NewId(), Out::kOver));
  HeadlessInput::FileDragOver(window, CPoint(8, 8), files);
  fired->triggers.clear();
  HeadlessInput::FileDrop(window, CPoint(16, 24), files);
  EXPECT_EQ(Fired(fired), std::vector<int>({Out::kDropped, Out::kOver}));
  const StringArray* list = drop->R2L_GetStringArray(NewId(), Out::kFiles);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_STREQ((*list)[0].GetString(), "/x/b.wav");
  EXPECT_FLOAT_EQ(drop->R2L_GetFloat(NewId(), Out::kX), 2.0f);
  EXPECT_FLOAT_EQ(drop->R2L_GetFloat(NewId(), Out::kY), 3.0f);
}

}  // namespace
