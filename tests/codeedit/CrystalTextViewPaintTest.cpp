// The text view's pixels headless, against the colour table's exact values: rows, the margin's
// strip and one-column separator, line numbers, the selection and its line-break cell, flagged
// lines, mark circles, tabs, the caret, and a resized view.
#include <gtest/gtest.h>

#include "platform/ui/controls/DeviceContext.h"
#include "tests/codeedit/TextViewFixture.h"

namespace {

constexpr Gdiplus::ARGB kWhite = 0xFFFFFFFF, kStrip = 0xFFF8F8F8, kSeparator = 0xFFE6E6E6, kSelection = 0xFF3269C3,
                        kErrorLine = 0xFFFFF0F0, kGroupALine = 0xFFFFEB6E, kGroupBLine = 0xFFD2EBFF,
                        kBookmarkLine = 0xFFEBF5EB, kNumberedLine = 0xFFF0F0F0, kErrorCircle = 0xFFDC0000,
                        kBookmarkCircle = 0xFFDCDCDC, kGroupBCircle = 0xFF0000DC, kGroupACircle = 0xFFDCDC00;

class TextViewPaintTest : public twtest::TextViewFixture {
 protected:
  // The pixel values in a rectangle, each counted.
  static std::map<Gdiplus::ARGB, int> Colours(Gdiplus::Bitmap& b, const CRect& r) {
    std::map<Gdiplus::ARGB, int> seen;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) ++seen[b.GetPixel(x, y).GetValue()];
    }
    return seen;
  }
  static bool Only(Gdiplus::Bitmap& b, const CRect& r, Gdiplus::ARGB colour) {
    const auto seen = Colours(b, r);
    return seen.size() == 1 && seen.begin()->first == colour;
  }
  // Pixels that are neither of two colours (glyph pixels) in a rectangle.
  static int Ink(Gdiplus::Bitmap& b, const CRect& r, Gdiplus::ARGB back) {
    int ink = 0;
    for (const auto& [colour, count] : Colours(b, r)) ink += colour != back ? count : 0;
    return ink;
  }
  twtest::DrawingCase m_case;
};

TEST_F(TextViewPaintTest, RowsMarginAndRowsBelowTheText) {
  SetLines({"abc", "\tx", ""});
  Gdiplus::Bitmap* shot = m_case.Add("rows", Shot());
  // Margin of 2 digits: strip 0..19, separator at 20, the row's background 21..27, text from 28.
  EXPECT_EQ(view->GetMarginWidth(), 28);
  for (int row = 0; row < 10; ++row) {
    const int top = row * kRow;
    EXPECT_TRUE(Only(*shot, CRect(0, top, 2, top + kRow), kStrip)) << row;
    EXPECT_TRUE(Only(*shot, CRect(20, top, 21, top + kRow), kSeparator)) << row;
    EXPECT_TRUE(Only(*shot, CRect(21, top, 28, top + kRow), kWhite)) << row;
    // Every row, inside the text or below it, carries its number in the strip.
    EXPECT_GT(Ink(*shot, CRect(2, top, 18, top + kRow), kStrip), 0) << row;
  }
  // Characters in their cells: "abc" covers 28..52 and nothing right of it is inked.
  EXPECT_GT(Ink(*shot, CRect(28, 0, 36, kRow), kWhite), 0);
  EXPECT_GT(Ink(*shot, CRect(44, 0, 52, kRow), kWhite), 0);
  EXPECT_TRUE(Only(*shot, CRect(52, 0, 400, kRow), kWhite));
  // A tab spans four cells of background; the x after it is in the fifth cell.
  EXPECT_TRUE(Only(*shot, CRect(28, kRow, 28 + 4 * 8, 2 * kRow), kWhite));
  EXPECT_GT(Ink(*shot, CRect(60, kRow, 68, 2 * kRow), kWhite), 0);
  // Rows below the text: only the normal background right of the margin.
  EXPECT_TRUE(Only(*shot, CRect(21, 2 * kRow, 400, 10 * kRow), kWhite));
}

TEST_F(TextViewPaintTest, LineNumbersAreZeroPaddedDigitsInCells) {
  SetNumberedLines(12);
  Gdiplus::Bitmap* shot = m_case.Add("numbers", Shot());
  // Line index 6 shows "07": two cells right-aligned at the inner right edge 18 (20 - 8 / 4).
  const int top = 6 * kRow;
  EXPECT_TRUE(Only(*shot, CRect(0, top, 2, top + kRow), kStrip));
  EXPECT_GT(Ink(*shot, CRect(2, top, 10, top + kRow), kStrip), 0) << "the zero";
  EXPECT_GT(Ink(*shot, CRect(10, top, 18, top + kRow), kStrip), 0) << "the seven";
  EXPECT_TRUE(Only(*shot, CRect(18, top, 20, top + kRow), kStrip));
  // The same digit drawn in two rows gives the same pixels: cells, not laid-out text.
  for (int y = 0; y < kRow; ++y) {
    for (int x = 2; x < 10; ++x) {
      EXPECT_EQ(shot->GetPixel(x, y).GetValue(), shot->GetPixel(x, 3 * kRow + y).GetValue()) << x << "," << y;
    }
  }
}

TEST_F(TextViewPaintTest, SelectionAndTheSelectedLineBreak) {
  SetLines({"abcd", "efgh", "ij"});
  view->SetSelection(CPoint(2, 0), CPoint(0, 1));
  Gdiplus::Bitmap* unfocused = m_case.Add("unfocused", Shot());
  EXPECT_TRUE(Only(*unfocused, CRect(28 + 4 * 8, 0, 400, kRow), kWhite)) << "no selection shown without the focus";
  Focus();
  view->SetCaretTextPos(CPoint(2, 2));
  Gdiplus::Bitmap* shot = m_case.Add("selection", Shot());
  // "ab" normal, "cd" on the selection colour with white glyphs, one selected cell after the end.
  EXPECT_GT(Ink(*shot, CRect(28, 0, 44, kRow), kWhite), 0);
  EXPECT_EQ(Colours(*shot, CRect(28, 0, 44, kRow)).count(kSelection), 0u);
  const auto selected = Colours(*shot, CRect(44, 0, 60, kRow));
  ASSERT_GT(selected.count(kSelection), 0u);
  EXPECT_GT(selected.count(kWhite), 0u) << "selected text is white";
  EXPECT_TRUE(Only(*shot, CRect(60, 0, 68, kRow), kSelection)) << "the line break";
  EXPECT_TRUE(Only(*shot, CRect(68, 0, 400, kRow), kWhite));
  // Line 1 draws no selected characters and no selected line break.
  EXPECT_EQ(Colours(*shot, CRect(28, kRow, 400, 2 * kRow)).count(kSelection), 0u);
  // The caret inverts two columns, one row high, at the end of line 2.
  EXPECT_TRUE(Only(*shot, CRect(44, 2 * kRow, 46, 3 * kRow), 0xFF000000));
  EXPECT_TRUE(Only(*shot, CRect(46, 2 * kRow, 400, 3 * kRow), kWhite));
  // Whole-text selection starting at a line break.
  view->SetSelection(CPoint(4, 1), CPoint(2, 2));
  shot = m_case.Add("from-line-end", Shot());
  EXPECT_TRUE(Only(*shot, CRect(60, kRow, 68, 2 * kRow), kSelection));
  EXPECT_EQ(Colours(*shot, CRect(28, kRow, 60, 2 * kRow)).count(kSelection), 0u);
  EXPECT_TRUE(Only(*shot, CRect(46, 2 * kRow, 52, 3 * kRow), kWhite)) << "the end line's break is not selected";
}

TEST_F(TextViewPaintTest, FlaggedLinesAndMarksByPriority) {
  SetNumberedLines(8);
  buffer.ChangeLineFlags(0, 0x1 | (0x00200000u << 2), true, false);  // error and numbered bookmark 2
  buffer.ChangeLineFlags(1, 0x100, true, false);                     // group A
  buffer.ChangeLineFlags(2, 0x10000, true, false);                   // group B
  buffer.ChangeLineFlags(3, 0x80000000, true, false);                // plain bookmark
  buffer.ChangeLineFlags(4, 0x00200000u << 2, true, false);          // numbered bookmark 2
  buffer.ChangeLineFlags(5, 0x100 | 0x80000000, true, false);        // group A over the bookmark
  Gdiplus::Bitmap* shot = m_case.Add("flags", Shot());
  struct Case {
    int line;
    Gdiplus::ARGB background, circle;
  } cases[] = {{0, kErrorLine, kErrorCircle},      {1, kGroupALine, kGroupACircle},     {2, kGroupBLine, kGroupBCircle},
               {3, kBookmarkLine, kBookmarkCircle}, {4, kNumberedLine, kBookmarkCircle}, {5, kGroupALine, kGroupACircle}};
  for (const Case& c : cases) {
    const int top = c.line * kRow;
    // The line's background fills the text cell right of the text and the margin's last cell.
    EXPECT_TRUE(Only(*shot, CRect(21, top, 28, top + kRow), c.background)) << c.line;
    EXPECT_TRUE(Only(*shot, CRect(100, top, 400, top + kRow), c.background)) << c.line;
    EXPECT_TRUE(Only(*shot, CRect(20, top, 21, top + kRow), kSeparator)) << c.line;
    // The circle: inner rectangle 2..18, diameter 14.4 from x 3.6; its left part is solid.
    EXPECT_TRUE(Only(*shot, CRect(5, top + 6, 7, top + 9), c.circle)) << c.line;
    EXPECT_TRUE(Only(*shot, CRect(0, top, 2, top + kRow), kStrip)) << c.line;
  }
  // The plain bookmark's circle is empty, the numbered one carries its digit.
  const int plain = Ink(*shot, CRect(7, 3 * kRow + 3, 16, 3 * kRow + 12), kBookmarkCircle);
  const int numbered = Ink(*shot, CRect(7, 4 * kRow + 3, 16, 4 * kRow + 12), kBookmarkCircle);
  EXPECT_EQ(plain, 0);
  EXPECT_GT(numbered, 0);
  // Removing the error from line 0 shows the grey circle with "2" and the numbered background.
  buffer.ChangeLineFlags(0, 0x1, false, false);
  shot = m_case.Add("flags-after", Shot());
  EXPECT_TRUE(Only(*shot, CRect(100, 0, 400, kRow), kNumberedLine));
  EXPECT_TRUE(Only(*shot, CRect(5, 6, 7, 9), kBookmarkCircle));
  for (int y = 3; y < 12; ++y) {
    for (int x = 7; x < 16; ++x) {
      EXPECT_EQ(shot->GetPixel(x, y).GetValue(), shot->GetPixel(x, 4 * kRow + y).GetValue()) << x << "," << y;
    }
  }
}

TEST_F(TextViewPaintTest, WindowlessPaintingMatchesTheWindow) {
  SetLines({"first\tline", "second", "x"});
  buffer.ChangeLineFlags(1, 0x100, true, false);
  Gdiplus::Bitmap* windowed = m_case.Add("windowed", Shot());
  CCrystalTextView bare;
  bare.SetTextFont("Courier New", kRow);
  bare.SetLineNumbers(true);
  bare.AttachToBuffer(&buffer);
  bare.SetNoWindowRect(CRect(0, 0, 400, 10 * kRow));
  EXPECT_EQ(bare.GetVisibleRows(), 10);
  auto target = std::make_unique<Gdiplus::Bitmap>(400, 10 * kRow, Gdiplus::PixelFormat32bppPARGB);
  {
    Gdiplus::Graphics g(target.get());
    CDC dc(&g);
    bare.PaintRows(&dc, 0, 0, 400, 10 * kRow, true);
  }
  Gdiplus::Bitmap* drawn = m_case.Add("windowless", std::move(target));
  int differences = 0;
  for (int y = 0; y < 10 * kRow; ++y) {
    for (int x = 0; x < 400; ++x) differences += drawn->GetPixel(x, y).GetValue() != windowed->GetPixel(x, y).GetValue();
  }
  EXPECT_EQ(differences, 0);
}

TEST_F(TextViewPaintTest, ColourTableAndLineColours) {
  EXPECT_EQ(view->GetColor(25), RGB(255, 0, 0));
  EXPECT_EQ(view->GetColor(-1), RGB(255, 0, 0));
  EXPECT_EQ(view->GetColor(5), RGB(50, 105, 195));
  EXPECT_EQ(view->GetColor(16), static_cast<COLORREF>(-1));
}

TEST_F(TextViewPaintTest, TabsExpandFromTheRunsColumn) {
  SetLines({"ab\tc"});
  std::string out;
  view->ExpandTabs(buffer.GetLineChars(0) + 2, 2, 2, out);
  EXPECT_EQ(out, "  c");
  view->ExpandTabs(buffer.GetLineChars(0), 4, 0, out);
  EXPECT_EQ(out, "ab  c");
  view->ExpandTabs(buffer.GetLineChars(0) + 3, 0, 3, out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(view->AdvanceColumn(buffer.GetLineChars(0), 0, 4, 0), 5);
  EXPECT_EQ(view->AdvanceColumn(buffer.GetLineChars(0), 2, 3, 3), 4);
}

TEST_F(TextViewPaintTest, HorizontalScrollAndResize) {
  SetLines({"0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghij"});
  view->ScrollToColumn(10, false, true);
  Gdiplus::Bitmap* scrolled = m_case.Add("scrolled", Shot());
  window->Invalidate();
  Gdiplus::Bitmap* full = m_case.Add("full", Shot());
  for (int x = 0; x < 400; x += 3) {
    for (int y = 0; y < kRow; ++y) ASSERT_EQ(scrolled->GetPixel(x, y).GetValue(), full->GetPixel(x, y).GetValue()) << x << "," << y;
  }
  // The margin does not move; the text starts with "a" at column 10.
  EXPECT_TRUE(Only(*full, CRect(20, 0, 21, kRow), kSeparator));
  window->Move(CRect(0, 0, 200, 5 * kRow));
  Gdiplus::Bitmap* small = m_case.Add("resized", Shot());
  EXPECT_EQ(small->GetWidth(), 200u);
  EXPECT_TRUE(Only(*small, CRect(20, 4 * kRow, 21, 5 * kRow), kSeparator));
  EXPECT_EQ(view->GetVisibleRows(), 5);
}

TEST(DeviceContext, EachCharacterTakesExactlyOneCell) {
  twtest::UseTestFonts();
  CFont font;
  ASSERT_TRUE(font.CreatePixelFont("Courier New", 16));
  EXPECT_EQ(font.GetCellSize(), CSize(8, 16));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 64, 16));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SelectObject(&bitmap);
  dc.SelectObject(&font);
  dc.FillSolidRect(CRect(0, 0, 64, 16), RGB(255, 0, 0));
  dc.SetBkColor(RGB(0, 0, 255));
  dc.SetTextColor(RGB(255, 255, 255));
  const CRect clip(0, 0, 60, 16);
  dc.ExtTextOut(4, 0, &clip, "WWiW", 4);
  // Cells 4..36 have the background under the glyphs; nothing outside them changed.
  for (int x = 0; x < 64; ++x) {
    const uint32_t top = bitmap.Pixels()[x];
    if (x < 4 || x >= 36) {
      EXPECT_EQ(top, 0xFFFF0000u) << x;
    } else {
      EXPECT_EQ(top, 0xFF0000FFu) << x;
    }
  }
  EXPECT_EQ(dc.GetTextExtent("abc", 3), CSize(24, 16));
}

}  // namespace
