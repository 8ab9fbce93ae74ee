// The popup list on a real engine with the headless window layer: opening geometry (the current
// choice over the control), rows, scrolling on the virtual clock, committing on release, the
// list window's painting, and the component's drawing, hit answers, inputs and stored choice.
#include <memory>

#include "engine/moduletypes/SchematicControlArea.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/ui/window/UiLoop.h"
#include "tests/views/DialogTestKit.h"
#include "views/dialogs/InstPopupList.h"

namespace {

// The window that shows the view: a top-level window at (100, 50) on the screen.
class PopupHostWindow : public ISchematicControlParent, public IWindowHandler {
 public:
  PopupHostWindow() {
    WindowCreateParams p;
    p.rect = CRect(100, 50, 500, 350);
    window = Window::Create(p, this);
  }
  unsigned TrackPopupMenu(CPoint, const Menu&) override { return 0; }
  Window* GetWnd() override { return window; }
  Window* window = nullptr;
};

// A View source answering window areas at 8 pixels per unit, offset by (0.3, 0.6) pixels.
class WindowAreaSource : public ViewProbe {
 public:
  WindowAreaSource(CInstCustom* parent, ISchematicControlParent* host) : ViewProbe(parent), area(this) {
    area.SetParent(host);
  }
  CWndArea* R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int i) override {
    ViewProbe::R2L_GetWndArea(id, rect, scale, i);
    area.SetRect(Gdiplus::RectF(rect->X * 8 + 0.3f, rect->Y * 8 + 0.6f, rect->Width * 8, rect->Height * 8));
    return &area;
  }
  CSchematicControlArea area;
};

CString Numbered(int count) {
  CString text;
  for (int k = 0; k < count; ++k) text += CString(k ? "," : "") + CString(("item" + std::to_string(k)).c_str());
  return text;
}

class PopupListTest : public ViewsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    host = std::make_unique<PopupHostWindow>();
    window.controlParent = host.get();
    synth->SetSchematicWindow(&window);
    list = Make<CInstGuiPopupList>(194);
    source = new WindowAreaSource(module, host.get());
    module->GetContents()->AddChild(source);
    Connect(source->AddOut(), list->GetInput(PopupListPins::In::kView));
    FeedArea(list, PopupListPins::In::kArea, Gdiplus::RectF(2, 3, 10, 2));
    items = FeedString(list, PopupListPins::In::kItems, "a,b,c");
    list->RefreshLinks();
    outputs = std::make_unique<OutputRecorder>(*this, list);
  }
  void TearDown() override {
    synth->SetSchematicWindow(nullptr);
    for (Window* w : WindowSystem::Instance().TopLevelWindows()) w->Destroy();
    WindowSystem::Instance().ReleaseCapture();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  void Select(int index) {
    ViewProbe* probe = FeedInt(list, PopupListPins::In::kSelect, index);
    list->L2R_TriggerId(NewId(), PopupListPins::In::kSelect);
    module->GetContents()->RemoveChild(probe);
    delete probe;
  }
  // A left press at a grid point, as the view chain delivers it.
  CGuiMouseEvent Press(float x, float y) {
    CGuiMouseEvent event;
    event.kind = GMEK_LeftDown;
    event.position = Gdiplus::PointF(x, y);
    list->L2R_TriggerId3(NewId(), &event, 0);
    return event;
  }
  Window* ListWindow() { return list->GetList().GetWindow(); }
  // The control's top on the screen: window top 50 + (3 * 8 + 0.6 + 0.5) truncated + 1.
  static constexpr int kControlTop = 50 + 25 + 1;
  static constexpr int kControlLeft = 100 + 16;

  TestSchematicWindow window;
  std::unique_ptr<PopupHostWindow> host;
  CInstGuiPopupList* list = nullptr;
  WindowAreaSource* source = nullptr;
  ViewProbe* items = nullptr;
  std::unique_ptr<OutputRecorder> outputs;
};

TEST_F(PopupListTest, OpensWithTheCurrentChoiceOverTheControlAndCommitsOnRelease) {
  EXPECT_EQ(list->GetSelectedText(), "a");  // the first item once the items are read
  Select(1);
  EXPECT_EQ(list->GetSelectedText(), "b");
  ViewProbe* above = ProbeAbove(list);
  const CGuiMouseEvent event = Press(2.5f, 3.5f);
  EXPECT_TRUE(event.handled);
  EXPECT_EQ(above->captures, 1);
  Window* popup = ListWindow();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(WindowSystem::Instance().GetCapture(), popup);
  EXPECT_TRUE(popup->IsPopup());

  const CVKGuiPopupList& l = list->GetList();
  const int row = l.GetRowHeight();
  ASSERT_GT(row, 0);
  EXPECT_EQ(l.GetVisibleRows(), 3);
  const CRect r = popup->GetWindowRect();
  EXPECT_EQ(r.top, kControlTop - row);  // b's row (row 1) lies over the control
  EXPECT_EQ(r.left, kControlLeft);
  EXPECT_EQ(r.Height(), 3 * row + 2);
  EXPECT_GE(r.Width(), 80 + 1);  // at least the control's width

  // A second press while the list is open opens nothing more.
  Press(2.5f, 3.5f);
  EXPECT_EQ(ListWindow(), popup);

  // Moving onto c highlights it; releasing commits c: output 1, then output 2.
  const CPoint onC(r.left + 5, r.top + 2 * row + row / 2);
  WindowSystem::Instance().DispatchMouse(WM_MOUSEMOVE, onC, MK_LBUTTON);
  EXPECT_EQ(l.GetCurrent(), 2);
  WindowSystem::Instance().DispatchMouse(WM_LBUTTONUP, onC, 0);
  EXPECT_EQ(ListWindow(), nullptr);
  EXPECT_EQ(WindowSystem::Instance().GetCapture(), nullptr);
  EXPECT_EQ(outputs->Take(), (std::vector<int>{PopupListPins::Out::kText, PopupListPins::Out::kIndex}));
  EXPECT_EQ(list->R2L_GetString(NewId(), PopupListPins::Out::kText), "c");
  EXPECT_EQ(list->R2L_GetInt(NewId(), PopupListPins::Out::kIndex), 2);

  // Released outside the window: an empty choice, index 0.
  Press(2.5f, 3.5f);
  ASSERT_NE(ListWindow(), nullptr);
  const CPoint away(20, 600);
  WindowSystem::Instance().DispatchMouse(WM_MOUSEMOVE, away, MK_LBUTTON);
  WindowSystem::Instance().DispatchMouse(WM_LBUTTONUP, away, 0);
  EXPECT_EQ(list->GetSelectedText(), "");
  EXPECT_EQ(list->R2L_GetInt(NewId(), PopupListPins::Out::kIndex), 0);
}

TEST_F(PopupListTest, FirstRowAndCurrentRowOfLongLists) {
  items->text = Numbered(20);
  list->L2R_TriggerId(NewId(), PopupListPins::In::kItems);
  struct Case {
    int current;
    int firstRow;
    int row;
  };
  for (const Case& c : {Case{15, 11, 4}, Case{19, 12, 7}, Case{2, 0, 2}}) {
    Select(c.current);
    Press(2.5f, 3.5f);
    ASSERT_NE(ListWindow(), nullptr);
    const CVKGuiPopupList& l = list->GetList();
    EXPECT_EQ(l.GetVisibleRows(), 8);
    EXPECT_EQ(l.GetFirstRow(), c.firstRow) << c.current;
    EXPECT_EQ(ListWindow()->GetWindowRect().top, kControlTop - c.row * l.GetRowHeight()) << c.current;
    const CPoint inside = ListWindow()->GetWindowRect().TopLeft() + CPoint(3, c.row * l.GetRowHeight() + 1);
    WindowSystem::Instance().DispatchMouse(WM_LBUTTONUP, inside, 0);
    EXPECT_EQ(list->GetSelectedText(), CString(("item" + std::to_string(c.current)).c_str()));
  }

  // A choice that is not among the items: the middle row over the control, nothing highlighted.
  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    out << CString("gone");
  }
  file.SeekToBegin();
  CArchive in(&file, CArchive::load);
  list->LoadState(in, 159);
  Press(2.5f, 3.5f);
  ASSERT_NE(ListWindow(), nullptr);
  EXPECT_EQ(list->GetList().GetCurrent(), -1);
  EXPECT_EQ(ListWindow()->GetWindowRect().top, kControlTop - 4 * list->GetList().GetRowHeight());
}

TEST_F(PopupListTest, ScrollsWhileThePointerIsHeldAboveOrBelow) {
  items->text = Numbered(20);
  list->L2R_TriggerId(NewId(), PopupListPins::In::kItems);
  Select(15);
  Press(2.5f, 3.5f);
  ASSERT_NE(ListWindow(), nullptr);
  const CVKGuiPopupList& l = list->GetList();
  const CRect r = ListWindow()->GetWindowRect();
  WindowSystem::Instance().DispatchMouse(WM_MOUSEMOVE, CPoint(r.left + 3, r.top + 3), MK_LBUTTON);
  EXPECT_EQ(l.GetCurrent(), 11);
  WindowSystem::Instance().DispatchMouse(WM_MOUSEMOVE, CPoint(r.left + 3, r.top - 120), MK_LBUTTON);
  EXPECT_EQ(l.GetScrollStep(), -2);
  EXPECT_EQ(l.GetCurrent(), -1);
  UiLoop::Instance().AdvanceBy(99);
  EXPECT_EQ(l.GetFirstRow(), 11);
  UiLoop::Instance().AdvanceBy(1);
  EXPECT_EQ(l.GetFirstRow(), 9);
  WindowSystem::Instance().DispatchMouse(WM_MOUSEMOVE, CPoint(r.left + 3, r.top - 10), MK_LBUTTON);
  EXPECT_EQ(l.GetScrollStep(), -1);
  UiLoop::Instance().AdvanceBy(100);
  EXPECT_EQ(l.GetFirstRow(), 8);
  UiLoop::Instance().AdvanceBy(2000);
  EXPECT_EQ(l.GetFirstRow(), 0);  // kept at the top

  // Below the window, measured from its top edge; the step stops at the last full page.
  WindowSystem::Instance().DispatchMouse(WM_MOUSEMOVE, CPoint(r.left + 3, r.top + 160), MK_LBUTTON);
  EXPECT_EQ(l.GetScrollStep(), 3);
  UiLoop::Instance().AdvanceBy(1000);
  EXPECT_EQ(l.GetFirstRow(), 12);

  // Back inside: the timer stops.
  WindowSystem::Instance().DispatchMouse(WM_MOUSEMOVE, CPoint(r.left + 3, r.top + 3), MK_LBUTTON);
  WindowSystem::Instance().DispatchMouse(WM_MOUSEMOVE, CPoint(r.left + 3, r.top + 3), MK_LBUTTON);
  EXPECT_EQ(l.GetCurrent(), 12);
  const int first = l.GetFirstRow();
  UiLoop::Instance().AdvanceBy(500);
  EXPECT_EQ(l.GetFirstRow(), first);
}

TEST_F(PopupListTest, RowLimitWidensTheListAndDrawsArrows) {
  Press(2.5f, 3.5f);
  ASSERT_NE(ListWindow(), nullptr);
  const int width = ListWindow()->GetWindowRect().Width();
  WindowSystem::Instance().DispatchMouse(WM_LBUTTONUP, CPoint(0, 0), 0);

  // Wide items so that the list is wider than the control.
  items->text = "a very long first item,b,c";
  list->L2R_TriggerId(NewId(), PopupListPins::In::kItems);
  Press(2.5f, 3.5f);
  const int wide = ListWindow()->GetWindowRect().Width();
  WindowSystem::Instance().DispatchMouse(WM_LBUTTONUP, CPoint(0, 0), 0);
  EXPECT_GT(wide, width);

  ViewProbe* rows = FeedInt(list, PopupListPins::In::kMaxRows, 0);  // 0 or less shows one row
  Press(2.5f, 3.5f);
  ASSERT_NE(ListWindow(), nullptr);
  EXPECT_EQ(list->GetList().GetVisibleRows(), 1);
  EXPECT_EQ(ListWindow()->GetWindowRect().Width(), wide + 8);
  WindowSystem::Instance().DispatchMouse(WM_LBUTTONUP, CPoint(0, 0), 0);

  // Painted: the highlighted row in the highlight colour, the frame, and the arrows in black.
  rows->number = 2;
  items->text = Numbered(6);
  list->L2R_TriggerId(NewId(), PopupListPins::In::kItems);
  Select(3);
  FeedColour(list, PopupListPins::In::kBackColour, 0xFF00FF00);
  Press(2.5f, 3.5f);
  Window* popup = ListWindow();
  ASSERT_NE(popup, nullptr);
  const CVKGuiPopupList& l = list->GetList();
  ASSERT_EQ(l.GetFirstRow(), 2);
  const CRect r = popup->GetWindowRect();
  WindowSystem::Instance().DispatchMouse(WM_MOUSEMOVE, CPoint(r.left + 3, r.top + l.GetRowHeight() + 1), MK_LBUTTON);
  ASSERT_EQ(l.GetCurrent(), 3);
  std::unique_ptr<Gdiplus::Bitmap> shot = popup->Snapshot();
  const int rh = l.GetRowHeight();
  const int right = r.Width() - 1;
  EXPECT_EQ(shot->GetPixel(right - 10, rh + rh / 2).GetValue() & 0xFFFFFF, 0x3269C3u);  // RGB 50, 105, 195
  EXPECT_EQ(shot->GetPixel(right - 10, rh / 2).GetValue() & 0xFFFFFF, 0x00FF00u);        // the list background
  EXPECT_EQ(shot->GetPixel(0, rh).GetValue() & 0xFFFFFF, 0x696969u);                      // the frame
  auto blackNear = [&](int x0, int y0) {
    for (int y = y0; y < y0 + 8; ++y)
      for (int x = x0; x < x0 + 8; ++x)
        if ((shot->GetPixel(x, y).GetValue() & 0xFFFFFF) == 0) return true;
    return false;
  };
  EXPECT_TRUE(blackNear(r.Width() - 8, 0));              // up: rows above the first
  EXPECT_TRUE(blackNear(r.Width() - 8, r.Height() - 8));  // down: rows below the last
}

TEST_F(PopupListTest, DrawingHitsAndInputs) {
  Select(1);
  Select(3);  // outside the items: nothing changes
  Select(-1);
  EXPECT_EQ(list->GetSelectedText(), "b");
  EXPECT_TRUE(outputs->Take().empty());

  ViewProbe* below = ProbeBelow(list);
  EXPECT_NE(list->L2R_GetMousePositionInfo(NewId(), Gdiplus::PointF(2.0f, 3.0f), 0), nullptr);
  EXPECT_EQ(AsHitInfo(list->L2R_GetMousePositionInfo(NewId(), Gdiplus::PointF(2.0f, 3.0f), 0))->cursor, 0);
  EXPECT_EQ(list->L2R_GetMousePositionInfo(NewId(), Gdiplus::PointF(12.0f, 3.0f), 0), nullptr);
  GuiHitInfo theirs;
  below->hit = AsPositionInfo(&theirs);
  EXPECT_EQ(list->L2R_GetMousePositionInfo(NewId(), Gdiplus::PointF(2.0f, 3.0f), 0), AsPositionInfo(&theirs));

  // Other events and presses outside the area go on down the chain.
  CGuiMouseEvent move;
  move.kind = GMEK_Move;
  move.position = Gdiplus::PointF(3.0f, 4.0f);
  list->L2R_TriggerId3(NewId(), &move, 0);
  const CGuiMouseEvent outside = Press(20.0f, 4.0f);
  EXPECT_FALSE(outside.handled);
  EXPECT_EQ(below->mousePositions.size(), 2u);
  EXPECT_EQ(ListWindow(), nullptr);

  // The choice is drawn in the text colour inside the area, and the call goes on.
  FeedColour(list, PopupListPins::In::kTextColour, 0xFFFF0000);
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* bitmap = drawing.NewBitmap("popup", 320, 240);
  {
    Gdiplus::Graphics g(bitmap);
    list->L2R_TriggerId4(NewId(), &g, 0.0f, 0.0f, 8.0f, 0, nullptr);
  }
  int red = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const Gdiplus::Color c = bitmap->GetPixel(x, y);
      if (c.GetR() > 200 && c.GetG() < 60 && c.GetB() < 60) {
        ++red;
        EXPECT_TRUE(x >= 16 && x < 96 && y >= 25 && y < 40) << x << "," << y;
      }
    }
  EXPECT_GT(red, 0);
  EXPECT_EQ(below->draws.size(), 1u);

  // Without an area nothing is drawn and the call is not passed on.
  auto* bare = Make<CInstGuiPopupList>(194);
  ViewProbe* bareBelow = ProbeBelow(bare);
  {
    Gdiplus::Graphics g(bitmap);
    bare->L2R_TriggerId4(NewId(), &g, 0.0f, 0.0f, 8.0f, 0, nullptr);
  }
  EXPECT_TRUE(bareBelow->draws.empty());
}

TEST_F(PopupListTest, StoredChoiceSurvivesWhileItIsAnItem) {
  Select(2);
  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    list->SaveState(out);
  }
  auto* other = Make<CInstGuiPopupList>(194);
  file.SeekToBegin();
  {
    CArchive in(&file, CArchive::load);
    other->LoadState(in, 159);
  }
  EXPECT_EQ(other->GetSelectedText(), "c");
  ViewProbe* text = FeedString(other, PopupListPins::In::kItems, "x,c,y");
  other->RefreshLinks();
  EXPECT_EQ(other->GetSelectedText(), "c");
  EXPECT_EQ(other->R2L_GetInt(NewId(), PopupListPins::Out::kIndex), 1);
  text->text = "x,,y";  // two commas give an empty item; the choice goes back to the first
  other->RefreshLinks();
  EXPECT_EQ(other->GetItems().size(), 3u);
  EXPECT_EQ(other->GetSelectedText(), "x");

  // A stored text longer than the bytes left is the archive's end-of-file error.
  const uint8_t shortRecord[] = {10, 'a', 'b'};
  CMemFile truncated(shortRecord, sizeof shortRecord);
  CArchive in(&truncated, CArchive::load);
  EXPECT_ANY_THROW(other->LoadState(in, 159));
}

}  // namespace
