// The text view headless on the virtual clock: metrics and caches, repaint ranges of changes,
// columns and moves, scrolling, the mouse, commands and their enablers, keys, bookmarks and marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/base/StringTable.h"
#include "platform/registry/AppProfile.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/transfer/Clipboard.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/window/ScrollBars.h"
#include "tests/codeedit/TextViewFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using twtest::Pos;
using twtest::Sel;
using HeadlessInput::Button;

class TextViewTest : public twtest::TextViewFixture {};

TEST_F(TextViewTest, WithoutBufferOneEmptyLineAndEmptyRows) {
  CCrystalTextView bare;
  EXPECT_EQ(bare.GetLineCount(), 1);
  EXPECT_EQ(bare.GetLineLength(0), 0);
  CString text;
  bare.GetText(CPoint(0, 0), CPoint(0, 0), text);
  EXPECT_EQ(text, "");
  // Without a buffer there is no line to hold a flag, so both calls have to return without effect
  // and HasBookmarks stays false.
  bare.ToggleBookmark(0, -1);
  bare.SetLineFlag(0, 0, true);
  EXPECT_FALSE(bare.HasBookmarks());
  // Window-less painting of a view without buffer: rows of the normal background.
  bare.SetTextFont("Courier New", kRow);
  bare.SetNoWindowRect(CRect(0, 0, 80, 3 * kRow));
  Gdiplus::Bitmap target(80, 3 * kRow, Gdiplus::PixelFormat32bppPARGB);
  {
    // The inner block ends the drawing objects before the pixels of the bitmap are read.
    Gdiplus::Graphics g(&target);
    CDC dc(&g);
    bare.OnDraw(&dc);
  }
  EXPECT_EQ(target.GetPixel(60, 2 * kRow + 5).GetValue(), 0xFFFFFFFFu);
  EXPECT_EQ(target.GetPixel(1, 1).GetValue(), 0xFFFFFFFFu) << "no line numbers: the margin has the row's background";
}

TEST_F(TextViewTest, DigitsAndMarginWidth) {
  EXPECT_EQ(view->GetCellWidth(), kCell);
  EXPECT_EQ(view->GetRowHeight(), kRow);
  struct Case {
    int lines;
    int digits;
  } cases[] = {{1, 2}, {9, 2}, {99, 2}, {100, 3}, {999, 3}, {1000, 4}, {123456, 6}};
  for (const Case& c : cases) {
    // The count is passed in directly, so the buffer needs no 123456 lines. Two digits are the
    // minimum: 1 and 9 lines give 2, and the width first grows at 100.
    view->UpdateNumberDigits(c.lines);
    EXPECT_EQ(view->GetNumberDigits(), c.digits) << c.lines;
  }
  SetNumberedLines(9);
  view->UpdateNumberDigits(-1);
  // Nine lines still use two digits, and the margin is three 8-pixel cells plus 4 pixels, 28 in
  // total. Without line numbers only the 4 pixels are left.
  EXPECT_EQ(view->GetMarginWidth(), 8 * 3 + 4);
  view->SetLineNumbers(false);
  EXPECT_EQ(view->GetMarginWidth(), 4);
}

TEST_F(TextViewTest, DisplayLengthsAndColumns) {
  // Tab stops lie four columns apart. In "a\tb" the tab runs from column 1 to 4 and b makes the
  // length 5; in "ab\tc" the tab is only two columns wide, yet the length is 5 again.
  SetLines({"a\tb", "\t\t", "\tx", "ab\tc", ""});
  struct Case {
    int line, displayLength;
  } lengths[] = {{0, 5}, {1, 8}, {2, 5}, {3, 5}, {4, 0}};
  for (const Case& c : lengths) EXPECT_EQ(view->GetLineDisplayLength(c.line), c.displayLength) << c.line;
  EXPECT_EQ(view->GetWidestLine(), 8);
  // The half-tab rule: a column in the first half of a tab stays before it.
  struct Column {
    int line, column, index;
  } columns[] = {{2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {2, 3, 1}, {2, 4, 1}, {2, 5, 2}, {2, 9, 2}, {3, 3, 3}, {3, 2, 2}};
  for (const Column& c : columns) EXPECT_EQ(view->GetCharIndexAtColumn(c.line, c.column), c.index) << c.line << ":" << c.column;
  EXPECT_EQ(view->GetColumnOfChar(2, 1), 4);
  EXPECT_EQ(view->GetColumnOfChar(3, 3), 4);
}

TEST_F(TextViewTest, FontHeightsBelowTwoMakeOnePixelRows) {
  for (int height : {0, -5, 1}) {
    view->SetTextFont("Courier New", height);
    EXPECT_EQ(view->GetRowHeight(), 1) << height;
  }
  // A usable height takes full effect after the clamped ones, so the one-pixel minimum leaves
  // nothing behind.
  view->SetTextFont("Courier New", 20);
  EXPECT_EQ(view->GetRowHeight(), 20);
}

TEST_F(TextViewTest, ChangesRepaintFromTheirLineAndTheDigitsRepaintAll) {
  SetNumberedLines(98);
  Paint();
  ASSERT_TRUE(view->HasExpandedLengths());
  // Fills the length cache for the first ten lines, so that a forgotten entry can be told from one
  // that was never computed.
  for (int i = 0; i < 10; ++i) view->GetLineDisplayLength(i);

  // A flag change: from that line to the bottom, only its cached length forgotten.
  buffer.ChangeLineFlags(3, 0x1, true, false);
  Paint();
  // ExpandedLength reads the cache without computing, and -1 marks an empty entry. The entry is
  // still empty after the paint, so painting the line does not fill it again.
  EXPECT_EQ(view->ExpandedLength(3), -1);
  EXPECT_EQ(view->ExpandedLength(2), 6);
  EXPECT_EQ(view->ExpandedLength(4), 6);
  Focus();
  Paint();

  buffer.ChangeLineFlags(4, 0x1, true, false);
  UiLoop::Instance().RunPending();
  ASSERT_FALSE(view->paints.empty());
  // The rectangle runs from the top of row 4 to the bottom of the ten-row window over its full
  // width of 400 pixels. Lines and rows have the same numbers here because the view is not
  // scrolled.
  EXPECT_EQ(view->paints.back(), CRect(0, 4 * kRow, 400, 10 * kRow));

  // An insertion of a line on line 5: from line 5 on.
  int endLine = 0, endChar = 0;
  buffer.InsertText(nullptr, 5, 0, "new\r\n", endLine, endChar, ActionTyping);
  UiLoop::Instance().RunPending();
  EXPECT_EQ(view->paints.back(), CRect(0, 5 * kRow, 400, 10 * kRow));
  Paint();
  // Appending the hundredth line changes the digits: everything is painted again.
  buffer.InsertText(nullptr, 98, buffer.GetLineLength(98), "\r\nlast", endLine, endChar, ActionTyping);
  ASSERT_EQ(buffer.GetLineCount(), 100);
  UiLoop::Instance().RunPending();
  // The full rectangle is searched for in the whole record, as the insertion can add a paint of
  // its own before or after it.
  EXPECT_NE(std::find(view->paints.begin(), view->paints.end(), CRect(0, 0, 400, 10 * kRow)), view->paints.end());
  EXPECT_EQ(view->GetNumberDigits(), 3);
}

TEST_F(TextViewTest, ChangesMoveCaretSelectionAndTopRow) {
  SetNumberedLines(40);
  view->ScrollToLine(10, true, true);
  view->SetSelection(CPoint(2, 12), CPoint(4, 12));
  view->SetCaretTextPos(CPoint(4, 12));
  int endLine = 0, endChar = 0;
  // Two lines go in above everything set so far, so line numbers grow by two and columns stay: the
  // caret goes from 4,12 to 4,14 and the top row from 10 to 12. The same text therefore stays on
  // screen.
  buffer.InsertText(nullptr, 0, 0, "a\r\nb\r\n", endLine, endChar, ActionPaste);
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "4,14");
  EXPECT_EQ(Sel(*view), "2,14-4,14");
  EXPECT_EQ(view->GetTopRow(), 12);
}

TEST_F(TextViewTest, ApplyLineFlagsRestoresMarksAndBookmarks) {
  SetNumberedLines(5);
  buffer.ChangeLineFlags(0, 0x80000000, true, false);
  std::map<int, uint32_t> saved;
  view->CollectLineFlags(saved);
  // Only lines that carry a flag enter the map; the four unflagged lines are left out.
  EXPECT_EQ(saved, (std::map<int, uint32_t>{{0, 0x80000000}}));
  view->ApplyLineFlags({{2, 0x00400000}, {3, 0x100}, {17, 0x1}});
  EXPECT_EQ(buffer.GetLineFlags(0), 0u);
  EXPECT_EQ(buffer.GetLineFlags(2), 0x00400000u);
  EXPECT_EQ(buffer.GetLineFlags(3), 0x100u);
  EXPECT_TRUE(view->HasBookmarks());
  // These are the five group B mark bits, just below 0x00200000, the bit of numbered bookmark 0.
  // Marks alone therefore do not count as bookmarks.
  view->ApplyLineFlags({{1, 0x001F0000}});
  EXPECT_FALSE(view->HasBookmarks()) << "0x001F0000 is not above 0x001FFFFF";
}

// ---- Moves ----

struct MoveCase {
  const char* name;
  std::vector<std::string> lines;
  CPoint caret;
  // Called one after another on the same view, so a row can show what one move leaves for the
  // next, such as the remembered column. The list of carets needs an entry for each move, because
  // the loop indexes it by move number.
  std::vector<void (CCrystalTextView::*)(bool)> moves;
  // Has to be false for the rows of MovesTable: its loop expects an empty selection at the caret
  // after each move, which an extending move would not leave.
  bool extend;
  std::vector<std::string> carets;  // after each move
};

TEST_F(TextViewTest, MovesTable) {
  using V = CCrystalTextView;
  // Vertical moves aim for the column they started from: from column 10 the caret is held at 3 on
  // "abc" and returns to 10 on the next long line. Word right skips a run of one kind and the
  // blanks behind it, so "abc  def" gives 5 and then 8, and ".," counts as one run. Word left
  // skips blanks first, then the word. Home goes to the first non-blank, and to column 0 when the
  // caret is already there.
  const MoveCase cases[] = {
      {"left at the start", {"abc"}, {0, 0}, {&V::MoveLeft}, false, {"0,0"}},
      {"left over a line start", {"ab", "cd"}, {0, 1}, {&V::MoveLeft}, false, {"2,0"}},
      {"right at the end", {"ab", "cd"}, {2, 1}, {&V::MoveRight}, false, {"2,1"}},
      {"right over a line end", {"ab", "cd"}, {2, 0}, {&V::MoveRight}, false, {"0,1"}},
      {"down keeps the column", {"abcdefghijkl", "abc", "abcdefghijklmnopqrst"}, {10, 0}, {&V::MoveDown, &V::MoveDown}, false,
       {"3,1", "10,2"}},
      {"up keeps the column", {"abcdefghijklmnopqrst", "abc", "abcdefghijkl"}, {10, 2}, {&V::MoveUp, &V::MoveUp}, false,
       {"3,1", "10,0"}},
      {"down through a tab", {"abcde", "\tx"}, {1, 0}, {&V::MoveDown}, false, {"0,1"}},
      {"down to the tab's second half", {"abcde", "\tx"}, {3, 0}, {&V::MoveDown}, false, {"1,1"}},
      {"word right", {"abc  def"}, {0, 0}, {&V::MoveWordRight, &V::MoveWordRight}, false, {"5,0", "8,0"}},
      {"word right over punctuation", {"a.,b c"}, {1, 0}, {&V::MoveWordRight}, false, {"3,0"}},
      {"word right over an empty line", {"ab", "", "cd"}, {2, 0}, {&V::MoveWordRight, &V::MoveWordRight}, false, {"0,2", "2,2"}},
      {"word right at the end", {"ab"}, {2, 0}, {&V::MoveWordRight}, false, {"2,0"}},
      {"word left", {"a.b"}, {3, 0}, {&V::MoveWordLeft, &V::MoveWordLeft, &V::MoveWordLeft}, false, {"2,0", "1,0", "0,0"}},
      {"word left over blanks", {"abc   de"}, {6, 0}, {&V::MoveWordLeft}, false, {"0,0"}},
      {"word left over a line start", {"ab cd", "x"}, {0, 1}, {&V::MoveWordLeft}, false, {"3,0"}},
      {"home toggles", {"    x"}, {5, 0}, {&V::MoveHome, &V::MoveHome, &V::MoveHome}, false, {"4,0", "0,0", "4,0"}},
      {"home on a blank line", {"   "}, {2, 0}, {&V::MoveHome}, false, {"0,0"}},
      {"line start and end", {"  ab"}, {3, 0}, {&V::MoveLineStart, &V::MoveLineEnd}, false, {"0,0", "4,0"}},
      {"text ends", {"ab", "cde"}, {1, 0}, {&V::MoveTextEnd, &V::MoveTextBegin}, false, {"3,1", "0,0"}},
      {"underscore is a word character", {"a_b c"}, {0, 0}, {&V::MoveWordRight}, false, {"4,0"}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetLines(c.lines);
    view->SetCaretTextPos(c.caret);
    // Rows share one view, so caret, anchor and selection are all set anew. A selection left from
    // the row before would make a plain left or right jump to its end instead of moving one
    // character.
    view->SetAnchor(c.caret);
    view->SetSelection(c.caret, c.caret);
    for (size_t i = 0; i < c.moves.size(); ++i) {
      (view.get()->*c.moves[i])(c.extend);
      EXPECT_EQ(Pos(view->GetCaretTextPos()), c.carets[i]) << "move " << i;
      EXPECT_EQ(Sel(*view), c.carets[i] + "-" + c.carets[i]) << "a plain move ends with an empty selection";
    }
  }
}

TEST_F(TextViewTest, ExtendingAndCollapsingSelections) {
  SetLines({"abcdef", "ghijkl"});
  view->SetCaretTextPos(CPoint(0, 0));
  view->MoveLeft(true);
  EXPECT_EQ(Sel(*view), "0,0-0,0");
  view->MoveRight(true);
  view->MoveRight(true);
  // Two steps right put the caret at 2,0, and down keeps column 2, so the selection reaches 2,1
  // while the anchor stays at 0,0.
  view->MoveDown(true);
  EXPECT_EQ(Sel(*view), "0,0-2,1");
  EXPECT_EQ(Pos(view->GetAnchor()), "0,0");
  // A plain left or right over a selection goes to its start or end.
  view->MoveLeft(false);
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "0,0");
  // The ends are given in reverse order, so the plain move right has to go to the later position
  // in the text, not to the second argument.
  view->SetSelection(CPoint(3, 1), CPoint(1, 0));
  view->MoveRight(false);
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "3,1");
  // Word left at the very start does nothing at all, not even to the selection.
  view->SetSelection(CPoint(0, 0), CPoint(0, 0));
  view->SetCaretTextPos(CPoint(0, 0));
  // The anchor is placed away from the empty selection on purpose: if the move rebuilt the
  // selection from it, the result would be 0,0-2,1.
  view->SetAnchor(CPoint(2, 1));
  view->MoveWordLeft(true);
  EXPECT_EQ(Sel(*view), "0,0-0,0");
  // Ordered ends whichever way the selection was made.
  view->SetSelection(CPoint(2, 0), CPoint(1, 1));
  // The line decides before the column, so 2,0 comes before 1,1 although its column is larger.
  EXPECT_EQ(Sel(*view), "2,0-1,1");
  view->SetSelection(CPoint(1, 1), CPoint(2, 0));
  EXPECT_EQ(Sel(*view), "2,0-1,1");
}

TEST_F(TextViewTest, StickyColumnStartsAgainWhereTheMouseLeftTheCaret) {
  SetLines({"abcdefghijkl", "ab", "abcdefghijkl", "abcdefghijkl"});
  view->SetCaretTextPos(CPoint(10, 0));
  view->MoveDown(false);
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "2,1");
  Focus();
  // The move down left the caret at column 2 but still remembers column 10. The click has to
  // replace that with 4; otherwise the next move down would land at 10,3.
  HeadlessInput::Click(window, PointOf(CPoint(4, 2)));
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "4,2");
  view->MoveDown(false);
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "4,3");
}

TEST_F(TextViewTest, ScrollIntoViewAndPageMoves) {
  SetNumberedLines(50);
  ASSERT_EQ(view->GetVisibleRows(), 10);
  view->ScrollIntoView(0, 15);
  EXPECT_EQ(view->GetTopRow(), 6);
  view->ScrollIntoView(0, 2);
  EXPECT_EQ(view->GetTopRow(), 2);
  view->SetCaretTextPos(CPoint(0, 5));
  view->MovePageDown(false);
  // A page is nine rows, one less than the window shows, so one line of the old page stays
  // visible. Top row and caret move by the same amount: 2 to 11 and 5 to 14.
  EXPECT_EQ(view->GetTopRow(), 11);
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "0,14");
  view->MovePageUp(true);
  EXPECT_EQ(view->GetTopRow(), 2);
  EXPECT_EQ(Sel(*view), "0,5-0,14");
  // A long line: the view follows the caret sideways; one column past the last stays.
  SetLines({std::string(100, 'x')});
  const int cols = view->GetVisibleColumns();
  // Column cols is one past the last visible one and does not scroll, so a caret behind a full row
  // needs no movement. Five columns further, the first column becomes 5.
  view->ScrollIntoView(cols, 0);
  EXPECT_EQ(view->GetFirstColumn(), 0);
  view->ScrollIntoView(cols + 5, 0);
  EXPECT_EQ(view->GetFirstColumn(), 5);
}

// ---- Scrolling ----

TEST_F(TextViewTest, StepwiseScrollingMovesInSixthsAndEndsExactly) {
  SetNumberedLines(100);
  Paint();
  view->SetSmoothScroll(true);
  view->ScrollToLine(30, false, true);
  // The steps are painted inside ScrollToLine, since the UI loop is not run in between. A distance
  // of 30 moves by 30 / 6 + 1 = 6 lines a step.
  EXPECT_EQ(view->topsPainted, (std::vector<int>{6, 12, 18, 24, 30}));
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 30);
  Paint();
  view->ScrollToLine(34, false, true);
  // For a distance of 4 the sixth rounds down to 0, and the added 1 keeps the view moving line by
  // line until it arrives.
  EXPECT_EQ(view->topsPainted, (std::vector<int>{31, 32, 33, 34}));
  Paint();
  view->ScrollToLine(0, true, true);
  // With the second argument true the view jumps: the top row is 0 at once, and no intermediate
  // position was painted.
  EXPECT_EQ(view->topsPainted, (std::vector<int>{}));
  EXPECT_EQ(view->GetTopRow(), 0);
}

TEST_F(TextViewTest, WheelScrollsThreeLinesANotchWithinTheText) {
  SetNumberedLines(20);
  struct Case {
    int top, delta, expected;
  } cases[] = {{0, -120, 3}, {5, -1200, 8}, {1, 120, 0}, {9, -120, 10}, {10, -120, 10}, {6, 240, 3}};
  // One wheel message moves three lines whatever the size of its delta: -1200 takes the top from 5
  // to 8 and 240 takes it from 6 to 3. Twenty lines in ten rows end at top row 10, so 9 moves only
  // to 10.
  for (const Case& c : cases) {
    view->ScrollToLine(c.top, true, true);
    HeadlessInput::Wheel(window, CPoint(50, 50), c.delta);
    EXPECT_EQ(view->GetTopRow(), c.expected) << c.top << " " << c.delta;
  }
}

TEST_F(TextViewTest, ScrollBarStateFollowsTheText) {
  SetNumberedLines(5);
  view->ScrollToLine(3, true, true);
  // Five lines fit into ten rows, so there is nothing to scroll: the top row goes back to 0 and
  // the bar is hidden.
  view->UpdateVertScrollBar(false);
  EXPECT_EQ(view->GetTopRow(), 0);
  EXPECT_FALSE(IsScrollBarShown(window, SB_VERT));
  SetNumberedLines(50);
  EXPECT_TRUE(IsScrollBarShown(window, SB_VERT));
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window, SB_VERT, &info);
  // The range is counted in line indexes, so fifty lines end at 49.
  EXPECT_EQ(info.nMax, 49);
  EXPECT_EQ(info.nPage, 10u);
  struct Case {
    UINT code;
    int expected;
  } cases[] = {{SB_LINEDOWN, 1}, {SB_PAGEDOWN, 10}, {SB_LINEUP, 9}, {SB_PAGEUP, 0}, {SB_BOTTOM, 41}, {SB_TOP, 0}};
  for (const Case& c : cases) {
    window->SendMessage(WM_VSCROLL, c.code);
    EXPECT_EQ(view->GetTopRow(), c.expected) << c.code;
  }
  // The message carries only its code, so the wanted row has to be in the bar's track position
  // before it is sent.
  SetScrollTrackPos(window, SB_VERT, 17);
  window->SendMessage(WM_VSCROLL, SB_THUMBTRACK);
  EXPECT_EQ(view->GetTopRow(), 17);
}

TEST_F(TextViewTest, ScrollingMovesPixelsAndPaintsOnlyTheUncoveredRows) {
  SetNumberedLines(50);
  Paint();
  view->ScrollToLine(2, true, true);
  UiLoop::Instance().RunPending();
  ASSERT_EQ(view->paints.size(), 1u);
  // Two lines scrolled leave eight of the ten rows usable by moving their pixels, so only rows 8
  // and 9 are painted.
  EXPECT_EQ(view->paints[0], CRect(0, 8 * kRow, 400, 10 * kRow));
  // The moved rows show what a full paint shows.
  std::unique_ptr<Gdiplus::Bitmap> moved = Shot();
  // Invalidating the whole window makes the second picture come from painting alone. A row moved
  // by the wrong distance or a stale edge then shows up as differing pixels.
  window->Invalidate();
  std::unique_ptr<Gdiplus::Bitmap> full = Shot();
  int differences = 0;
  for (int y = 0; y < 10 * kRow; ++y) {
    for (int x = 0; x < 400; ++x) differences += moved->GetPixel(x, y).GetValue() != full->GetPixel(x, y).GetValue();
  }
  EXPECT_EQ(differences, 0);
}

// ---- Mouse ----

TEST_F(TextViewTest, MarginClicksAndDragsSelectWholeLines) {
  SetLines({"l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "seven l"});
  Focus();
  HeadlessInput::MouseDown(window, CPoint(5, 3 * kRow + 4));
  EXPECT_EQ(Sel(*view), "0,3-0,4");
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "0,3");
  HeadlessInput::MouseUp(window, CPoint(5, 3 * kRow + 4));
  EXPECT_EQ(Sel(*view), "0,3-0,4");
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "0,4") << "the release puts the caret at the line's end";
  EXPECT_FALSE(view->IsMouseSelecting());
  HeadlessInput::Click(window, CPoint(5, 9 * kRow + 4));
  EXPECT_EQ(Sel(*view), "0,9-7,9");

  HeadlessInput::MouseDown(window, CPoint(5, 5 * kRow + 4));
  HeadlessInput::MouseMove(window, CPoint(5, 2 * kRow + 4), MK_LBUTTON);
  EXPECT_EQ(Sel(*view), "0,2-0,6");
  HeadlessInput::MouseMove(window, CPoint(5, 7 * kRow + 4), MK_LBUTTON);
  EXPECT_EQ(Sel(*view), "0,5-0,8");
  HeadlessInput::MouseUp(window, CPoint(5, 7 * kRow + 4));
  EXPECT_EQ(Sel(*view), "0,5-0,8");
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "0,8");

  HeadlessInput::KeyDown(VK_CONTROL);
  // Ctrl with a click in the margin selects the whole text, whichever line was hit.
  HeadlessInput::Click(window, CPoint(5, 4 * kRow + 4));
  HeadlessInput::KeyUp(VK_CONTROL);
  EXPECT_EQ(Sel(*view), "0,0-7,9");
}

TEST_F(TextViewTest, CharacterWordAndDoubleClickSelections) {
  SetLines({"alpha beta_2 gamma", "delta"});
  Focus();
  const int margin = view->GetMarginWidth();
  // Gives the left edge of a character cell, 4 pixels below the top of its row. It holds only
  // while the view is not scrolled in either direction.
  auto at = [&](int column, int line) { return CPoint(margin + column * kCell, line * kRow + 4); };
  // A click selects the nearer character boundary.
  HeadlessInput::Click(window, CPoint(at(2, 0).x + 5, at(2, 0).y));
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "3,0");
  HeadlessInput::MouseDown(window, at(1, 0));
  HeadlessInput::MouseMove(window, at(3, 1), MK_LBUTTON);
  HeadlessInput::MouseUp(window, at(3, 1));
  EXPECT_EQ(Sel(*view), "1,0-3,1");
  // Ctrl+drag grows by words.
  HeadlessInput::Click(window, at(0, 1));
  HeadlessInput::KeyDown(VK_CONTROL);
  HeadlessInput::MouseDown(window, at(7, 0));
  EXPECT_EQ(Sel(*view), "6,0-12,0");
  // Column 15 lies inside "gamma", which runs from 13 to 18, so the selection grows to the end of
  // that word and keeps the start of the first one.
  HeadlessInput::MouseMove(window, at(15, 0), MK_LBUTTON);
  HeadlessInput::MouseUp(window, at(15, 0));
  HeadlessInput::KeyUp(VK_CONTROL);
  EXPECT_EQ(Sel(*view), "6,0-18,0");
  // A double click selects the word; the release ends it.
  HeadlessInput::DoubleClick(window, at(2, 1));
  HeadlessInput::MouseUp(window, at(2, 1));
  EXPECT_EQ(Sel(*view), "0,1-5,1");
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "5,1");
  // A click inside the selection and a release without moving places the caret there.
  HeadlessInput::Click(window, at(2, 1));
  EXPECT_EQ(Sel(*view), "2,1-2,1");
  EXPECT_EQ(Pos(view->GetAnchor()), "2,1") << "the anchor is where the double click put it";
  // Shift+click extends from the anchor.
  HeadlessInput::KeyDown(VK_SHIFT);
  HeadlessInput::Click(window, at(4, 0));
  HeadlessInput::KeyUp(VK_SHIFT);
  EXPECT_EQ(Sel(*view), "4,0-2,1");
}

TEST_F(TextViewTest, RightClickInTheMarginTogglesTheBookmark) {
  SetNumberedLines(10);
  view->SetCaretTextPos(CPoint(2, 1));
  HeadlessInput::MouseDown(window, CPoint(3, 4 * kRow + 2), Button::Right);
  EXPECT_EQ(buffer.GetLineFlags(4), 0x80000000u);
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "2,1");
  EXPECT_TRUE(view->HasBookmarks());
  HeadlessInput::MouseDown(window, CPoint(3, 4 * kRow + 2), Button::Right);
  EXPECT_EQ(buffer.GetLineFlags(4), 0u);
  // In the text, outside the selection, it places the caret.
  HeadlessInput::MouseDown(window, PointOf(CPoint(3, 6)), Button::Right);
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "3,6");
}

TEST_F(TextViewTest, HeldSelectionScrollsOneOrThreeLinesEvery100Ms) {
  SetNumberedLines(100);
  Focus();
  HeadlessInput::MouseDown(window, PointOf(CPoint(2, 5)));
  ASSERT_TRUE(view->IsMouseSelecting());
  struct Case {
    int y;
    int step;
  } cases[] = {{10 * kRow + kRow * 2, 3}, {10 * kRow + kRow / 2, 1}, {-kRow / 2, -1}, {-kRow * 3, -3}, {kRow * 5, 0}};
  // The distance from the window's edge sets the speed: half a row outside scrolls one line a
  // tick, two or three rows outside scroll three. The top row goes from 0 over 6, 8 and 6 back to
  // 0, so no step is cut short by an end of the text.
  for (const Case& c : cases) {
    HeadlessInput::MouseMove(window, CPoint(60, c.y), MK_LBUTTON);
    // Read after the mouse move, so that only the scrolling done by the timer is counted. The
    // second interval has no new move and shows that holding still keeps scrolling.
    const int top = view->GetTopRow();
    UiLoop::Instance().AdvanceBy(100);
    EXPECT_EQ(view->GetTopRow(), top + c.step) << c.y;
    UiLoop::Instance().AdvanceBy(100);
    EXPECT_EQ(view->GetTopRow(), top + 2 * c.step) << c.y;
  }
  HeadlessInput::MouseMove(window, CPoint(60, 10 * kRow + 4), MK_LBUTTON);
  UiLoop::Instance().AdvanceBy(100);
  // Pos gives "column,line", and the part behind the comma is compared. The pointer is in the
  // first row below the ten visible ones, which is line top + 10.
  EXPECT_EQ(Pos(view->GetCaretTextPos()).substr(Pos(view->GetCaretTextPos()).find(',') + 1),
            std::to_string(view->GetTopRow() + 10)) << "the caret follows the pointer below the window";
  HeadlessInput::MouseUp(window, CPoint(60, 10 * kRow + 4));
  EXPECT_FALSE(view->IsMouseSelecting());
  const int top = view->GetTopRow();
  UiLoop::Instance().AdvanceBy(500);
  EXPECT_EQ(view->GetTopRow(), top) << "timer 1001 stops with the release";
}

TEST_F(TextViewTest, CursorsOverMarginSelectionAndText) {
  SetLines({"abcdef"});
  view->SetSelection(CPoint(1, 0), CPoint(4, 0));
  struct Case {
    CPoint point;
    CursorId cursor;
  } cases[] = {{CPoint(3, 4), IDC_TEXTVIEW_MARGIN}, {PointOf(CPoint(2, 0)), IDC_ARROW}, {PointOf(CPoint(5, 0)), IDC_IBEAM}};
  // Column 2 lies in the selection from 1 to 4, where text can be dragged, so the arrow shows.
  // Column 5 lies outside and gets the text cursor.
  for (const Case& c : cases) {
    HeadlessInput::MouseMove(window, c.point);
    EXPECT_EQ(GetCursor(), c.cursor) << c.point.x;
  }
}

TEST_F(TextViewTest, SelectionDraggedOutAsText) {
  SetLines({"one two", "three"});
  Focus();
  view->SetSelection(CPoint(4, 0), CPoint(2, 1));
  // Press inside the selection and move: the drag loop runs with the selected text.
  HeadlessInput::MouseDown(window, PointOf(CPoint(5, 0)));
  EXPECT_FALSE(view->IsMouseSelecting());
  DragData data;
  // Called directly to see what a drag would offer, without running a drag loop. The lines are
  // joined with a carriage return and line feed, and the data ends with a zero, which the string
  // built from it relies on.
  ASSERT_TRUE(view->PrepareDragData(data));
  ASSERT_TRUE(data.Has(CF_TEXT));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.formats[CF_TEXT].data())), "two\r\nth");
  EXPECT_EQ(view->GetDropEffect(), DROPEFFECT_COPY);
  // The move starts the drag (nothing takes the drop here); the text and selection stay.
  HeadlessInput::MouseMove(window, PointOf(CPoint(6, 0)), MK_LBUTTON);
  HeadlessInput::MouseUp(window, PointOf(CPoint(6, 0)));
  EXPECT_EQ(Sel(*view), "4,0-2,1");
  // An empty undo history shows that the drag removed nothing from the buffer.
  EXPECT_FALSE(buffer.CanUndo());
  // Pressed and released inside the selection without a move: the caret goes there.
  HeadlessInput::MouseDown(window, PointOf(CPoint(5, 0)));
  HeadlessInput::MouseUp(window, PointOf(CPoint(5, 0)));
  EXPECT_EQ(Sel(*view), "5,0-5,0");
}

// ---- Commands, keys and the clipboard ----

TEST_F(TextViewTest, CommandsWithEnablers) {
  SetLines({"abc", "de"});
  struct Case {
    UINT id;
    bool enabled;
  } before[] = {{ID_EDIT_COPY, false},           {ID_EDIT_SELECT_ALL, true},         {ID_EDIT_REPEAT, false},
                {ID_EDIT_FIND_PREVIOUS, false},  {ID_EDIT_GOTO_NEXT_BOOKMARK, false}, {ID_EDIT_GOTO_PREV_BOOKMARK, false},
                {ID_EDIT_CLEAR_ALL_BOOKMARKS, false}, {ID_EDIT_CHAR_LEFT, true},      {ID_EDIT_TOGGLE_BOOKMARK0 + 9, true}};
  for (const Case& c : before) {
    CCmdUI ui;
    ui.m_nID = c.id;
    // The result says whether the view knows the command, and m_bEnabled whether it can run now. A
    // disabled command is therefore still answered with true, while an unknown one gives false.
    EXPECT_TRUE(view->OnUpdateCommand(&ui)) << c.id;
    EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.id;
  }
  CCmdUI unknown;
  unknown.m_nID = 3001;
  EXPECT_FALSE(view->OnUpdateCommand(&unknown)) << "paste is the edit view's";
  EXPECT_EQ(window->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL), 0);
  EXPECT_EQ(Sel(*view), "0,0-2,1");
  CCmdUI copy;
  copy.m_nID = ID_EDIT_COPY;
  view->OnUpdateCommand(&copy);
  EXPECT_TRUE(copy.m_bEnabled);
  // Emptied first, so that the text read below can only come from the copy command.
  Clipboard::Clear();
  window->SendMessage(WM_COMMAND, ID_EDIT_COPY);
  std::string text;
  ASSERT_TRUE(Clipboard::GetText(&text));
  EXPECT_EQ(text, "abc\r\nde");
}

TEST_F(TextViewTest, ClipboardTextGainsCarriageReturnsBeforeLoneLineFeeds) {
  struct Case {
    const char* clip;
    const char* expected;
  } cases[] = {{"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\nb"}, {"\n\n", "\r\n\r\n"}, {"x\r\n\ny", "x\r\n\r\ny"}, {"plain", "plain"}};
  // A line feed that already follows a carriage return is left as it is. In "x\r\n\ny" the first
  // pair stays and only the second line feed gains a carriage return.
  for (const Case& c : cases) {
    Clipboard::SetText(c.clip);
    CString out;
    ASSERT_TRUE(view->GetFromClipboard(out));
    EXPECT_EQ(out, c.expected) << c.clip;
  }
  EXPECT_TRUE(view->HasClipboardText());
  EXPECT_FALSE(view->PutToClipboard(""));
}

TEST_F(TextViewTest, KeysBecomeCommandsAndTypeNothing) {
  SetLines({"abc def", "ghi", "jkl"});
  Focus();
  struct Case {
    // Modifiers held while the key is sent. They are pressed before and released after each row,
    // so none leaks into the next.
    std::vector<UINT> held;
    UINT key;
    bool taken;
    const char* selection;
  } cases[] = {
      {{}, VK_RIGHT, true, "1,0-1,0"},
      {{VK_SHIFT}, VK_DOWN, true, "1,0-1,1"},
      {{VK_CONTROL}, VK_RIGHT, true, "1,1-1,1"},
      {{VK_CONTROL}, VK_RIGHT, true, "3,1-3,1"},
      {{VK_CONTROL, VK_SHIFT}, VK_END, true, "3,1-3,2"},
      {{VK_CONTROL}, VK_HOME, true, "0,0-0,0"},
      {{VK_CONTROL}, 'A', true, "0,0-3,2"},
      {{}, 'A', false, "0,0-3,2"},
      {{VK_MENU}, VK_LEFT, false, "0,0-3,2"},
      {{}, VK_END, true, "3,2-3,2"},
  };
  // Each row goes on from the selection of the one before. The first Ctrl+Right only collapses the
  // selection to its end, 1,1; the second one moves over the word to 3,1. Rows that are not taken
  // leave the selection unchanged.
  for (const Case& c : cases) {
    for (UINT k : c.held) HeadlessInput::KeyDown(k);
    Message m;
    m.hwnd = window;
    m.message = WM_KEYDOWN;
    m.wParam = c.key;
    EXPECT_EQ(view->PreTranslateMessage(*window, m), c.taken) << c.key;
    for (UINT k : c.held) HeadlessInput::KeyUp(k);
    EXPECT_EQ(Sel(*view), c.selection) << c.key;
  }
  Message up;
  up.hwnd = window;
  up.message = WM_KEYUP;
  up.wParam = VK_RIGHT;
  EXPECT_FALSE(view->PreTranslateMessage(*window, up));
}

// ---- Bookmarks and marks ----

TEST_F(TextViewTest, NumberedAndPlainBookmarks) {
  SetNumberedLines(12);
  view->ToggleBookmark(4, 3);
  view->ToggleBookmark(9, 3);
  EXPECT_EQ(buffer.GetLineFlags(4), 0u);
  EXPECT_EQ(buffer.GetLineFlags(9), 0x00200000u << 3);
  view->ToggleBookmark(2, 1);
  view->ToggleBookmark(2, -1);
  EXPECT_EQ(buffer.GetLineFlags(2), 0x00400000u) << "the plain toggle leaves a numbered line alone";
  view->ToggleBookmark(2, 5);
  EXPECT_EQ(buffer.GetLineFlags(2), 0x00200000u << 5) << "a new number replaces the line's bookmarks";
  // Numbers run from 0 to 9, so 10 is ignored and the line keeps its bookmark 5.
  view->ToggleBookmark(2, 10);
  EXPECT_EQ(buffer.GetLineFlags(2), 0x00200000u << 5);
  view->ToggleBookmark(7, -1);
  EXPECT_EQ(buffer.GetLineFlags(7), 0x80000000u);

  // Keys: go to numbered bookmark 3, next and previous with wrap-around.
  view->SetCaretTextPos(CPoint(3, 0));
  window->SendMessage(WM_COMMAND, ID_EDIT_GO_BOOKMARK0 + 3);
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "0,9");
  window->SendMessage(WM_COMMAND, ID_EDIT_GOTO_NEXT_BOOKMARK);
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "0,2");
  window->SendMessage(WM_COMMAND, ID_EDIT_GOTO_PREV_BOOKMARK);
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "0,9");
  window->SendMessage(WM_COMMAND, ID_EDIT_GOTO_PREV_BOOKMARK);
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "0,7");
  window->SendMessage(WM_COMMAND, ID_EDIT_TOGGLE_BOOKMARK0 + 0);
  EXPECT_EQ(buffer.GetLineFlags(7), 0x00200000u);

  // Clearing the numbered ones keeps the commands enabled until the next toggle.
  window->SendMessage(WM_COMMAND, ID_EDIT_CLEAR_BOOKMARKS);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(buffer.GetLineFlags(i), 0u) << i;
  EXPECT_TRUE(view->HasBookmarks());
  CCmdUI next;
  next.m_nID = ID_EDIT_GOTO_NEXT_BOOKMARK;
  view->OnUpdateCommand(&next);
  EXPECT_TRUE(next.m_bEnabled);
  view->ToggleBookmark(1, -1);
  window->SendMessage(WM_COMMAND, ID_EDIT_CLEAR_ALL_BOOKMARKS);
  EXPECT_EQ(buffer.GetLineFlags(1), 0u);
  EXPECT_FALSE(view->HasBookmarks());
  view->ToggleBookmark(12, -1);
  view->ToggleBookmark(-1, -1);
}

TEST_F(TextViewTest, MarkFamiliesSetExclusivelyAndClear) {
  SetNumberedLines(6);
  view->SetLineFlag(1, 0, true);
  view->SetLineFlag(3, 0, true);
  EXPECT_EQ(buffer.GetLineFlags(1), 0u);
  EXPECT_EQ(buffer.GetLineFlags(3), 0x1u);
  view->SetLineFlag(4, 2, false);
  view->SetLineMarkA(2, 1, false);
  view->SetLineMarkB(2, 4, false);
  // Group A starts at 0x100, so mark 1 is 0x200; group B starts at 0x10000, so mark 4 is 0x100000.
  // Setting one group leaves the other alone.
  EXPECT_EQ(buffer.GetLineFlags(2), 0x200u | 0x100000u);
  // Shifted on by one, mark 5 would be 0x200000, the bit of numbered bookmark 0, so the index has
  // to be refused.
  view->SetLineMarkB(2, 5, false);
  EXPECT_EQ(buffer.GetLineFlags(2), 0x200u | 0x100000u) << "group B has five bits";
  view->SetLineFlag(-1, -1, false);
  EXPECT_EQ(buffer.GetLineFlags(3), 0u);
  EXPECT_EQ(buffer.GetLineFlags(4), 0u);
  view->ClearLineMarksA(-1);
  view->ClearLineMarksB(4);
  EXPECT_EQ(buffer.GetLineFlags(2), 0u);
}

// ---- Find and go-to ----

TEST_F(TextViewTest, FindInLineWholeWordsAndCase) {
  struct Case {
    const char* text;
    const char* what;
    bool whole;
    int expected;
  } cases[] = {{"xab ab", "ab", true, 4},  {"ab_ab ab", "ab", true, 6}, {"bb b", "b", true, 3},
               {"xab ab", "ab", false, 1}, {"abab", "ab", true, -1},   {"a", "ab", false, -1},
               {"(ab)", "ab", true, 1},    {"ab9 ab", "ab", true, 4}};
  // A whole word needs a non-word character or the line's edge on both sides, and letters, digits
  // and the underscore are word characters. In "ab_ab ab" only the match at 6 qualifies; in "abab"
  // none does, which gives -1.
  for (const Case& c : cases) EXPECT_EQ(CCrystalTextView::FindInLine(c.text, c.what, c.whole), c.expected) << c.text;

  SetLines({"xx ABC", "aBc abc"});
  CPoint found;
  ASSERT_TRUE(view->FindText("abc", CPoint(0, 0), 0, false, &found));
  EXPECT_EQ(Pos(found), "3,0");
  ASSERT_TRUE(view->FindText("abc", CPoint(0, 0), FIND_MATCH_CASE, false, &found));
  EXPECT_EQ(Pos(found), "4,1");
  // From the end with wrap, the search starts again at the top.
  ASSERT_TRUE(view->FindText("xx", CPoint(7, 1), 0, true, &found));
  EXPECT_EQ(Pos(found), "0,0");
  EXPECT_FALSE(view->FindText("xx", CPoint(7, 1), 0, false, &found));
  EXPECT_FALSE(view->FindText("", CPoint(0, 0), 0, true, &found));
}

TEST_F(TextViewTest, FindNextAndPreviousStepThroughMatchesBothWays) {
  SetLines({"ab ab", "x ab", "ab"});
  AppProfile::UseSettingsStore(false);
  Focus();
  // The find dialog's stand-in is cancelled: what it was given still becomes the last find.
  view->SetSelection(CPoint(0, 0), CPoint(2, 0));
  window->SendMessage(WM_COMMAND, ID_EDIT_FIND);
  EXPECT_TRUE(view->HasLastFind());
  EXPECT_EQ(view->GetLastFindText(), "ab");
  EXPECT_EQ(AppProfile::GetString("CrystalEdit\\Find", "FindWhat", "?"), "ab");
  // The default of 7 differs from the expected 0, so the check passes only if the value was really
  // stored; the "?" above does the same for the text.
  EXPECT_EQ(AppProfile::GetInt("CrystalEdit\\Find", "MatchCase", 7), 0);
  EXPECT_FALSE(view->IsModalDialogOpen());
  EXPECT_FALSE(view->ShowsSelectionUnfocused());
  view->SetCaretTextPos(CPoint(0, 0));
  view->SetSelection(CPoint(0, 0), CPoint(0, 0));
  // The five rows visit the four matches in text order and then wrap to the first, so the search
  // upward starts with 0,0-2,0 selected.
  const char* down[] = {"0,0-2,0", "3,0-5,0", "2,1-4,1", "0,2-2,2", "0,0-2,0"};
  for (const char* expected : down) {
    window->SendMessage(WM_COMMAND, ID_EDIT_REPEAT);
    EXPECT_EQ(Sel(*view), expected);
  }
  // Shift+F3 steps back through the same matches, wrapping at the top.
  const char* up[] = {"0,2-2,2", "2,1-4,1", "3,0-5,0", "0,0-2,0", "0,2-2,2"};
  for (const char* expected : up) {
    window->SendMessage(WM_COMMAND, ID_EDIT_FIND_PREVIOUS);
    EXPECT_EQ(Sel(*view), expected);
  }
  // Searching backwards does not change the stored direction, so the next plain repeat goes
  // forward again.
  EXPECT_EQ(view->GetLastFindFlags() & FIND_DIRECTION_UP, 0u);
}

TEST_F(TextViewTest, NotFoundShowsTheMessageWithTheSearchText) {
  SetLines({"abc"});
  AppProfile::UseSettingsStore(false);
  // The placeholder and the doubled percent sign show that the text goes through formatting: the
  // expected message has the search text in place and a single percent sign.
  twtest::LoadOnlyStrings("3300\tCannot find %s (100%%).");
  MessageBoxRecorder boxes;
  view->SetSelection(CPoint(0, 0), CPoint(1, 0));
  window->SendMessage(WM_COMMAND, ID_EDIT_FIND);
  ASSERT_TRUE(view->HasLastFind());
  // Replacing the whole text forgets that a find was made; the next find dialog starts from the
  // profile, which kept the text.
  buffer.ReplaceAllText(nullptr, "xyz");
  EXPECT_FALSE(view->HasLastFind());
  // With no last find there is nothing to repeat, so the command shows no message even though "a"
  // does not occur in the new text.
  window->SendMessage(WM_COMMAND, ID_EDIT_REPEAT);
  EXPECT_TRUE(boxes.Texts().empty());
  window->SendMessage(WM_COMMAND, ID_EDIT_FIND);
  view->SetCaretTextPos(CPoint(1, 0));
  window->SendMessage(WM_COMMAND, ID_EDIT_REPEAT);
  LoadStringTableFile("");
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], "Cannot find a (100%).");
  EXPECT_EQ(Pos(view->GetCaretTextPos()), "1,0");
  // The failed search leaves caret and selection as they were. They differ here because
  // SetCaretTextPos moves the caret without touching the selection.
  EXPECT_EQ(Sel(*view), "0,0-0,0");
}

}  // namespace
