// The custom tooltip on the headless back end, on the UI loop's virtual clock with synthetic input:
// delays, placement, hiding, lines and size, painting and the notice to its owner.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/ThemeFont.h"
#include "theme/controls/ToolTip.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

// The editor window: feeds its mouse messages to the tooltip and counts the show notices.
class TipOwner : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    if (tip) tip->RelayEvent(m);
    if (m.message == WM_NOTIFY && m.wParam == kToolTipShowCode) {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(m.lParam);
      ++notices;
      noticeFrom = header->hwndFrom;
      visibleAtNotice = tip && tip->GetPopup() && tip->GetPopup()->IsShown();
    }
    return false;
  }
  CToolTip* tip = nullptr;
  int notices = 0;
  HWND noticeFrom = nullptr;
  bool visibleAtNotice = true;
};

class ToolTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    WindowCreateParams p;
    p.rect = CRect(100, 100, 600, 400);
    owner = Window::Create(p, &editor);
    ASSERT_TRUE(owner);
    tip = std::make_unique<CToolTip>(owner);
    tip->CreateForOwner();
    editor.tip = tip.get();
  }
  void TearDown() override {
    editor.tip = nullptr;
    tip.reset();
    if (Window::IsWindow(owner)) owner->Destroy();
    WindowSystem::Instance().PaintAll();
    UiLoop::Instance().Stop();
  }
  void Move(CPoint client) { HeadlessInput::MouseMove(owner, client); }
  void Wait(uint64_t ms) { UiLoop::Instance().AdvanceBy(ms); }
  bool Showing() { return tip->GetPopup() && tip->GetPopup()->IsShown(); }

  TipOwner editor;
  Window* owner = nullptr;
  std::unique_ptr<CToolTip> tip;
};

TEST_F(ToolTipTest, ShowsAfterTheMouseRestsAndGoesOnTheNextMove) {
  Move(CPoint(50, 50));
  tip->Show("Knob\nTurns the value", CRect(40, 40, 80, 80));
  EXPECT_TRUE(tip->IsActive());
  EXPECT_EQ(tip->GetTimerState(), 1);  // arming tracks the cursor, which lies in the area
  Wait(900);
  Move(CPoint(53, 51));  // a move inside the area restarts the delay
  Wait(900);
  EXPECT_FALSE(Showing());
  EXPECT_EQ(editor.notices, 0);
  Wait(100);
  ASSERT_TRUE(Showing());
  EXPECT_EQ(editor.notices, 1);
  EXPECT_FALSE(editor.visibleAtNotice);  // the owner hears of it just before it shows
  EXPECT_EQ(editor.noticeFrom, tip->GetPopup());
  EXPECT_EQ(tip->GetTimerState(), 2);
  // Below and right of the cursor at the trigger position (screen 153, 151).
  const CRect size = tip->CalcTipSize();
  EXPECT_EQ(tip->GetPopup()->GetWindowRect(), CRect(161, 175, 161 + size.Width(), 175 + size.Height()));
  // One pixel of movement hides and disarms it.
  Move(CPoint(54, 51));
  EXPECT_FALSE(Showing());
  EXPECT_FALSE(tip->IsActive());
  EXPECT_EQ(tip->GetTimerState(), 0);
  Wait(5000);
  EXPECT_FALSE(Showing());
}

// A pointer moved without the tip hearing of it (warped, or its move not relayed) still gets the
// tip below and right of where it rests, never under it, where the tip would take its next click.
TEST_F(ToolTipTest, ShowsBesideTheCursorWhereItRestsNow) {
  Move(CPoint(50, 50));
  tip->Show("Create", CRect(40, 40, 200, 80));
  WindowSystem::Instance().SetCursorPos(CPoint(240, 165));  // client 140, 65: still in the area
  Wait(1000);
  ASSERT_TRUE(Showing());
  const CRect size = tip->CalcTipSize();
  EXPECT_EQ(tip->GetPopup()->GetWindowRect(), CRect(248, 189, 248 + size.Width(), 189 + size.Height()));
  Move(CPoint(141, 65));  // and the next move hides it
  EXPECT_FALSE(Showing());
}

TEST_F(ToolTipTest, DisplayTimeEndsTheTipAndEmptiesTheArea) {
  tip->Show("Help", CRect(0, 0, 100, 100));
  Move(CPoint(10, 10));
  Wait(1000);
  ASSERT_TRUE(Showing());
  Wait(59999);
  EXPECT_TRUE(Showing());
  Wait(1);
  EXPECT_FALSE(Showing());
  EXPECT_FALSE(tip->IsActive());
  EXPECT_TRUE(tip->GetToolArea().IsRectEmpty());
  // Without a new area it does not come back.
  tip->Activate();
  Move(CPoint(11, 10));
  Wait(2000);
  EXPECT_FALSE(Showing());
}

TEST_F(ToolTipTest, ButtonsAndWheelHideEvenWhileWaiting) {
  const std::vector<std::function<void()>> actions = {
      [&] { HeadlessInput::MouseDown(owner, CPoint(10, 10)); },
      [&] { HeadlessInput::MouseDown(owner, CPoint(10, 10), HeadlessInput::Button::Right); },
      [&] { HeadlessInput::MouseDown(owner, CPoint(10, 10), HeadlessInput::Button::Middle); },
      [&] {
        WindowSystem::Instance().SetFocus(owner);
        HeadlessInput::Wheel(owner, CPoint(10, 10), WHEEL_DELTA);
      },
  };
  for (size_t i = 0; i < actions.size(); ++i) {
    SCOPED_TRACE(i);
    for (bool waitToShow : {false, true}) {
      tip->Show("Help", CRect(0, 0, 100, 100));
      Move(CPoint(10, 10));
      if (waitToShow) Wait(1000);
      EXPECT_EQ(Showing(), waitToShow);
      actions[i]();
      HeadlessInput::MouseUp(owner, CPoint(10, 10));
      EXPECT_FALSE(tip->IsActive());
      EXPECT_EQ(tip->GetTimerState(), 0);
      Wait(2000);
      EXPECT_FALSE(Showing());
    }
  }
}

TEST_F(ToolTipTest, AnotherWindowUnderTheCursorKeepsItHidden) {
  TipOwner coverHandler;
  WindowCreateParams p;
  p.parent = owner;
  p.rect = CRect(0, 0, 30, 30);
  Window* cover = Window::Create(p, &coverHandler);
  tip->Show("Help", CRect(0, 0, 100, 100));
  // The mouse rests on the child: the owner's area says yes, but the owner is not under the cursor.
  Move(CPoint(10, 10));
  tip->Track();
  Wait(1500);
  EXPECT_FALSE(Showing());
  EXPECT_TRUE(tip->IsActive());
  EXPECT_EQ(editor.notices, 0);
  cover->Destroy();
}

TEST_F(ToolTipTest, NearTheRightEdgeItMovesLeftButNeverUp) {
  owner->Move(CRect(1700, 1000, 1920, 1080));
  tip->Show("A long help text that goes on for a while", CRect(0, 0, 220, 80));
  Move(CPoint(215, 70));
  Wait(1000);
  ASSERT_TRUE(Showing());
  const CRect r = tip->GetPopup()->GetWindowRect();
  EXPECT_EQ(r.right, 1920);
  EXPECT_EQ(r.top, 1070 + 24);  // below the screen's bottom: it is never moved up
}

TEST_F(ToolTipTest, ShowWhileArmedReplacesTextAndKeepsTheSize) {
  tip->Show("Short", CRect(0, 0, 100, 100));
  Move(CPoint(10, 10));
  Wait(1000);
  ASSERT_TRUE(Showing());
  const CRect before = tip->GetPopup()->GetWindowRect();
  tip->Show("A much longer text than before", CRect(0, 0, 50, 50));
  EXPECT_TRUE(Showing());
  EXPECT_EQ(tip->GetPopup()->GetWindowRect(), before);
  EXPECT_EQ(tip->GetToolArea(), CRect(0, 0, 50, 50));
  EXPECT_TRUE(tip->GetPopup()->HasDirtyArea());
  EXPECT_EQ(tip->GetTimerState(), 2);
}

TEST_F(ToolTipTest, LinesTitleAndSize) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"one", {"one"}},
      {"Title\n\nBody", {"Title", "Body"}},
      {"\nA\nB\n", {"A", "B"}},
  };
  for (const Case& c : cases) {
    tip->SetText(c.text);
    std::vector<std::string> got;
    for (const CString& line : tip->GetLines()) got.push_back(line.str());
    EXPECT_EQ(got, c.lines) << c.text;
  }
  tip->SetText("");
  EXPECT_EQ(tip->CalcTipSize(), CRect(0, 0, 14, 10));

  // Sizes from independent measurements: a single line is body text and wraps at 1000 pixels;
  // a titled tip's body wraps at 200 pixels or the title's width.
  Gdiplus::Bitmap surface(1, 1);
  Gdiplus::Graphics g(&surface);
  std::unique_ptr<Gdiplus::Font> title(CreateThemeFont(34, 11)), body(CreateThemeFont(35, 11));
  const std::string longLine(60, 'w');
  tip->SetText(CString(longLine));
  const Gdiplus::RectF one = MeasureText(&g, CString(longLine), body.get(), 1000);
  EXPECT_GT(one.Width, 200.0f);
  EXPECT_EQ(tip->CalcTipSize(), CRect(0, 0, static_cast<int>(std::ceil(one.Width)) + 14, static_cast<int>(std::ceil(one.Height)) + 10));
  tip->SetText(CString("Name\n" + longLine));
  const Gdiplus::RectF t = MeasureText(&g, "Name", title.get(), 1000);
  const Gdiplus::RectF b = MeasureText(&g, CString(longLine), body.get(), 200);
  EXPECT_LE(b.Width, 200.0f);
  EXPECT_EQ(tip->CalcTipSize(), CRect(0, 0, static_cast<int>(std::ceil(std::max(t.Width, b.Width))) + 14,
                                      static_cast<int>(std::ceil(t.Height + b.Height + 6)) + 10));
}

TEST_F(ToolTipTest, PaintsThemeColoursAndTheTitleApart) {
  tip->Show("WWWW\nwwww", CRect(0, 0, 100, 100));
  Move(CPoint(10, 10));
  Wait(1000);
  ASSERT_TRUE(Showing());
  twtest::DrawingCase keep;
  Gdiplus::Bitmap* b = keep.Add("tip", tip->GetPopup()->Snapshot());
  const int w = static_cast<int>(b->GetWidth()), h = static_cast<int>(b->GetHeight());
  EXPECT_PIXEL_NEAR(b, 0, 0, 0xFF767676, 0);          // border 610
  EXPECT_PIXEL_NEAR(b, w - 1, h - 1, 0xFF767676, 0);
  EXPECT_PIXEL_NEAR(b, w - 3, h - 3, 0xFFF0F0F0, 0);  // background 609
  // Dark text (611 and its alias 612) on the title line and on the body line.
  auto darkIn = [&](int y0, int y1) {
    int n = 0;
    for (int x = 7; x < w - 7; ++x)
      for (int y = y0; y < y1; ++y)
        if (twtest::ColorNear(b->GetPixel(x, y).GetValue(), 0xFF202020, 50)) ++n;
    return n;
  };
  EXPECT_GT(darkIn(5, h / 2), 10);
  EXPECT_GT(darkIn(h / 2, h - 2), 10);
}

TEST_F(ToolTipTest, PopupLivesWithItsOwner) {
  EXPECT_FALSE(CToolTip(nullptr).CreatePopup(nullptr));
  CToolTip orphan(nullptr);
  orphan.Show("x", CRect(0, 0, 5, 5));
  EXPECT_EQ(orphan.GetPopup(), nullptr);
  Window* popup = tip->GetPopup();
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->IsPopup());
  EXPECT_EQ(popup->GetOwner(), owner);
  EXPECT_EQ(WindowSystem::Instance().GetScreenSize(), CSize(1920, 1080));
  owner->Destroy();
  EXPECT_FALSE(Window::IsWindow(popup));
  EXPECT_EQ(tip->GetPopup(), nullptr);
}

TEST_F(ToolTipTest, ShowAtRectRoundsHalvesAwayFromZero) {
  tip->ShowAtRect("x", Gdiplus::RectF(1.5f, -2.5f, 10.4f, 3.5f));
  EXPECT_EQ(tip->GetToolArea(), CRect(2, -3, 12, 1));
}

}  // namespace

namespace {

// A window inside the tooltip's owner, as the editor's schematic window lies in the main window.
class Inner : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    if (tip) tip->RelayEvent(m);
    return false;
  }
  CToolTip* tip = nullptr;
};

}  // namespace

// A modal window opening disables the owner's top-level window: a shown tip of a window inside it
// goes, one armed meanwhile stays hidden while the owner takes no input, and tips show again once
// it does.
TEST_F(ToolTipTest, GoesWhileAModalWindowDisablesTheOwner) {
  Inner inner;
  WindowCreateParams p;
  p.parent = owner;
  p.rect = CRect(0, 0, 500, 300);
  Window* child = Window::Create(p, &inner);
  ASSERT_TRUE(child);
  CToolTip childTip(child);
  inner.tip = &childTip;
  childTip.Show("Create VST/VSTi", CRect(40, 40, 80, 80));
  HeadlessInput::MouseMove(child, CPoint(50, 50));
  Wait(1000);
  ASSERT_TRUE(childTip.GetPopup() && childTip.GetPopup()->IsShown());
  owner->Enable(false);
  EXPECT_FALSE(childTip.GetPopup()->IsShown());
  // Armed again while the owner is disabled: the rest of the pointer shows nothing.
  childTip.Show("Create VST/VSTi", CRect(40, 40, 80, 80));
  Wait(2000);
  EXPECT_FALSE(childTip.GetPopup()->IsShown());
  owner->Enable(true);
  HeadlessInput::MouseMove(child, CPoint(52, 50));
  childTip.Show("Create VST/VSTi", CRect(40, 40, 80, 80));
  Wait(1000);
  EXPECT_TRUE(childTip.GetPopup()->IsShown());
  inner.tip = nullptr;
  child->Destroy();
}
