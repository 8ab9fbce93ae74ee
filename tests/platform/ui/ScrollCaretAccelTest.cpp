// Window-layer services of scrolling views: moving a window's pixels, the caret drawn over them,
// scroll-bar state and accelerator tables.
#include <gtest/gtest.h>

#include "platform/ui/window/Accelerators.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/ScrollBars.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

// Paints pixel row y in a colour given by y + offset: content that scrolls by changing offset.
class Stripes : public IWindowHandler {
 public:
  // The unsigned product wraps at 32 bits, and the shift leaves 24, so the opaque alpha byte stays
  // intact. Row 1 gives 0xFF9E3779 and row 0 plain black, so a picture that is off by one row
  // fails the comparison.
  static Gdiplus::ARGB ColourOf(int contentRow) { return 0xFF000000u | static_cast<uint32_t>(contentRow * 2654435761u >> 8); }
  void OnPaint(Window&, Gdiplus::Graphics& g, const CRect& dirty) override {
    // The tests count these rectangles to prove that just the uncovered part was repainted.
    painted.push_back(dirty);
    for (int y = dirty.top; y < dirty.bottom; ++y) {
      Gdiplus::SolidBrush brush{Gdiplus::Color(ColourOf(y + offset))};
      g.FillRectangle(&brush, 0.0f, static_cast<float>(y), 1000.0f, 1.0f);
    }
  }
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    // The whole wParam is kept, since its high word tells where a command came from.
    if (m.message == WM_COMMAND) commands.push_back(static_cast<UINT>(m.wParam));
    return false;
  }
  int offset = 0;
  std::vector<CRect> painted;
  std::vector<UINT> commands;
};

// A frame with a 100 x 50 child that paints stripes. The handlers are members, so they are still
// alive when TearDown destroys the windows that call them.
class ScrollCaretAccelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    WindowCreateParams top;
    top.rect = CRect(50, 50, 250, 150);
    frame = Window::Create(top, &frameHandler);
    WindowCreateParams child;
    child.rect = CRect(10, 10, 110, 60);
    child.parent = frame;
    window = Window::Create(child, &stripes);
    // The first full paint happens here and is then cleared from the record, so each test sees
    // only the repaints it causes itself.
    frame->UpdateWindow();
    stripes.painted.clear();
  }
  void TearDown() override {
    // The caret goes first, while the window it belongs to still exists.
    DestroyCaret();
    frame->Destroy();
    UiLoop::Instance().RunPending();
    UiLoop::Instance().Stop();
  }
  // Compares the picture with what a full repaint at the present offset would give, so a stale row
  // shows up whether it was moved wrongly or not painted. Each row has one colour, so every
  // seventh column is enough.
  bool MatchesContent(Gdiplus::Bitmap& shot) {
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 100; x += 7) {
        if (shot.GetPixel(x, y).GetValue() != Stripes::ColourOf(y + stripes.offset)) return false;
      }
    }
    return true;
  }
  IWindowHandler frameHandler;
  Stripes stripes;
  Window* frame = nullptr;
  Window* window = nullptr;
};

TEST_F(ScrollCaretAccelTest, ScrollWindowMovesPixelsAndPaintsTheUncoveredBand) {
  struct Case {
    int dy;
    // Moving up by 5 uncovers the bottom rows 45 to 49, and moving down by 12 uncovers the top
    // twelve. A move of 60 exceeds the height of 50, so no old pixel can be kept and the whole
    // window is painted.
    CRect band;
  } cases[] = {{-5, CRect(0, 45, 100, 50)}, {12, CRect(0, 0, 100, 12)}, {-60, CRect(0, 0, 100, 50)}};
  for (const Case& c : cases) {
    // The offset has to follow the pixels before anything is painted. With dy -5 it goes from 0 to
    // 5, so row 0 now stands for content row 5, which is the row just moved there. The next cases
    // bring it to -7 and 53.
    stripes.offset -= c.dy;
    window->ScrollWindow(0, c.dy);
    window->UpdateWindow();
    ASSERT_EQ(stripes.painted.size(), 1u) << c.dy;
    EXPECT_EQ(stripes.painted[0], c.band) << c.dy;
    stripes.painted.clear();
    std::unique_ptr<Gdiplus::Bitmap> shot = window->Snapshot();
    EXPECT_TRUE(MatchesContent(*shot)) << c.dy;
  }
  // A pending area moves with the pixels: what it covered is painted at its new place too.
  const CRect pending(0, 20, 100, 22);
  window->Invalidate(&pending);
  stripes.offset += 4;
  window->ScrollWindow(0, -4);
  window->UpdateWindow();
  std::unique_ptr<Gdiplus::Bitmap> shot = window->Snapshot();
  EXPECT_TRUE(MatchesContent(*shot));
  // Only the area asked for moves, clipped to the clip area.
  const CRect area(50, 0, 100, 50);
  stripes.painted.clear();
  // Source and clip are both the right half. Moving it left by 10 uncovers x 90 to 99, while
  // pixels pushed past x 50 are cut off, so the left half needs no repaint.
  window->ScrollWindow(-10, 0, &area, &area);
  ASSERT_TRUE(window->HasDirtyArea());
  window->UpdateWindow();
  ASSERT_EQ(stripes.painted.size(), 1u);
  EXPECT_EQ(stripes.painted[0], CRect(90, 0, 100, 50));
}

TEST_F(ScrollCaretAccelTest, CaretInvertsThePixelsUnderItAndRepaintsWhereItWas) {
  ASSERT_TRUE(CreateCaret(window, 2, 10));
  SetCaretPos(20, 5);
  std::unique_ptr<Gdiplus::Bitmap> hidden = window->Snapshot();
  EXPECT_EQ(hidden->GetPixel(20, 6).GetValue(), Stripes::ColourOf(6)) << "a new caret is hidden";
  ShowCaret(window);
  std::unique_ptr<Gdiplus::Bitmap> shown = window->Snapshot();
  // The caret at (20, 5) covers x 20 to 21 and y 5 to 14, and inverts the colour bits while alpha
  // stays opaque. The three checks take its last column, the first column beyond it and the first
  // row below it.
  EXPECT_EQ(shown->GetPixel(21, 6).GetValue(), 0xFF000000u | (~Stripes::ColourOf(6) & 0xFFFFFF));
  EXPECT_EQ(shown->GetPixel(22, 6).GetValue(), Stripes::ColourOf(6));
  EXPECT_EQ(shown->GetPixel(20, 15).GetValue(), Stripes::ColourOf(15));
  SetCaretPos(40, 30);
  std::unique_ptr<Gdiplus::Bitmap> moved = window->Snapshot();
  EXPECT_EQ(moved->GetPixel(20, 6).GetValue(), Stripes::ColourOf(6));
  EXPECT_EQ(moved->GetPixel(40, 30).GetValue(), 0xFF000000u | (~Stripes::ColourOf(30) & 0xFFFFFF));
  // Scrolling does not carry the caret's picture along.
  stripes.offset += 3;
  // The inverted pixels at y 30 would land on y 27 if they were moved as they are. Row 27 must
  // show plain content row 30, while the caret stays at y 30, now over content row 33.
  window->ScrollWindow(0, -3);
  std::unique_ptr<Gdiplus::Bitmap> scrolled = window->Snapshot();
  EXPECT_EQ(scrolled->GetPixel(40, 27).GetValue(), Stripes::ColourOf(30));
  EXPECT_EQ(scrolled->GetPixel(40, 30).GetValue(), 0xFF000000u | (~Stripes::ColourOf(33) & 0xFFFFFF));
  HideCaret(window);
  std::unique_ptr<Gdiplus::Bitmap> gone = window->Snapshot();
  // Checks the full height of column 40, so a trace left at the old or the new place is found.
  EXPECT_TRUE([&] {
    for (int y = 0; y < 50; ++y) {
      if (gone->GetPixel(40, y).GetValue() != Stripes::ColourOf(y + stripes.offset)) return false;
    }
    return true;
  }());
}

TEST_F(ScrollCaretAccelTest, ScrollBarState) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = 99;
  info.nPage = 10;
  info.nPos = 200;
  // The last position is nMax - nPage + 1 = 99 - 10 + 1 = 90, so the 200 asked for is cut to 90.
  EXPECT_EQ(SetScrollInfo(window, SB_VERT, &info), 90) << "the position stops where the last page begins";
  EXPECT_TRUE(IsScrollBarShown(window, SB_VERT));
  info.nMax = 5;
  // Without SIF_PAGE and SIF_POS the page stays 10 and the 200 still in nPos is not read. The
  // range 0 to 5 now fits in one page, so the position falls back to 0.
  info.fMask = SIF_RANGE | SIF_DISABLENOSCROLL;
  SetScrollInfo(window, SB_VERT, &info);
  EXPECT_FALSE(IsScrollBarEnabled(window, SB_VERT));
  EXPECT_TRUE(IsScrollBarShown(window, SB_VERT)) << "disabled rather than hidden";
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 0);
  // The same range and page without SIF_DISABLENOSCROLL hides the bar instead of disabling it.
  info.fMask = SIF_RANGE | SIF_PAGE;
  SetScrollInfo(window, SB_HORZ, &info);
  EXPECT_FALSE(IsScrollBarShown(window, SB_HORZ)) << "hidden when everything fits the page";
  window->Destroy();
  EXPECT_FALSE(IsScrollBarShown(window, SB_VERT)) << "forgotten with the window";
}

TEST_F(ScrollCaretAccelTest, AcceleratorsMatchKeyAndModifiersExactly) {
  // F1 is listed twice and differs only in Shift, so the modifiers must decide which command is
  // sent.
  RegisterAcceleratorResource(9001, {{FVIRTKEY | FCONTROL, 'C', 100}, {FVIRTKEY, VK_F1, 101}, {FVIRTKEY | FSHIFT, VK_F1, 102}});
  EXPECT_EQ(LoadAccelerators(9002), nullptr);
  HACCEL table = LoadAccelerators(9001);
  ASSERT_NE(table, nullptr);
  // The message holds no modifier state, so the held keys go through HeadlessInput first. They are
  // released afterwards, or they would count as held in the next press. The key itself is only
  // handed to the translator.
  auto press = [&](UINT key, std::vector<UINT> held) {
    for (UINT k : held) HeadlessInput::KeyDown(k);
    Message m;
    m.hwnd = window;
    m.message = WM_KEYDOWN;
    m.wParam = key;
    const bool taken = TranslateAccelerator(window, table, m);
    for (UINT k : held) HeadlessInput::KeyUp(k);
    return taken;
  };
  EXPECT_TRUE(press('C', {VK_CONTROL}));
  EXPECT_FALSE(press('C', {}));
  // An extra modifier spoils the match: Ctrl+Shift+C is not Ctrl+C.
  EXPECT_FALSE(press('C', {VK_CONTROL, VK_SHIFT}));
  EXPECT_TRUE(press(VK_F1, {}));
  EXPECT_TRUE(press(VK_F1, {VK_SHIFT}));
  // The high word 1 marks a command that came from an accelerator. The two refused presses left no
  // entry.
  EXPECT_EQ(stripes.commands, (std::vector<UINT>{MAKEWPARAM(100, 1), MAKEWPARAM(101, 1), MAKEWPARAM(102, 1)}));
  Message up;
  up.hwnd = window;
  up.message = WM_KEYUP;
  up.wParam = VK_F1;
  EXPECT_FALSE(TranslateAccelerator(window, table, up));
}

}  // namespace
