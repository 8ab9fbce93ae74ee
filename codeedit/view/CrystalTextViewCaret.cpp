// Caret, selection and keyboard moves of the text view: columns and points, the caret shown in
// the window, the ordered selection, word boundaries, keeping a position in view, the thirteen
// moves, copying and selecting all.
#include <algorithm>
#include <cctype>

#include "codeedit/text/CrystalTextBuffer.h"
#include "codeedit/view/CrystalTextView.h"
#include "platform/ui/transfer/Clipboard.h"
#include "platform/ui/window/Cursor.h"

namespace {

// Converts between text positions (x is an index in the line, y the line), tab-expanded columns
// and window points, and moves the caret and selection in those terms. A keyboard move changes
// m_ptCaret and normally ends in FinishMove, which scrolls, places the window's caret and rebuilds
// the selection from anchor and caret. The selection is stored as it was made in m_ptSelFrom and
// m_ptSelTo; NormalizeSelection copies it in text order to m_ptShownSelStart and m_ptShownSelEnd,
// so it has to run before those two are read.
bool IsBlankChar(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Text order: the line decides first, then the index. Equal positions are not before one another.
bool PosBefore(const CPoint& a, const CPoint& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

}  // namespace

bool CCrystalTextView::IsWordChar(char c) {
  // Letters and digits of the C locale, and the underscore.
  const unsigned char u = static_cast<unsigned char>(c);
  // Bytes from 0x80 up fail every range, so a non-ASCII letter ends a word.
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// ---- Columns and points ----

int CCrystalTextView::GetColumnOfChar(int line, int index) {
  const char* chars = GetLineChars(line);
  const int length = GetLineLength(line);
  // An index outside the line counts as its nearer end, so AdvanceColumn is not asked to read past
  // the line.
  index = std::clamp(index, 0, length);
  return AdvanceColumn(chars, 0, index, 0);
}

// Walks the line until the columns reached cover the asked one. A column past the end gives the
// line's length, zero or less gives 0.
int CCrystalTextView::GetCharIndexAtColumn(int line, int column) {
  if (column <= 0) return 0;
  const char* chars = GetLineChars(line);
  const int length = GetLineLength(line);
  int reached = 0;
  for (int i = 0; i < length; ++i) {
    // A tab fills up to the next multiple of the tab width: at width 4 with 5 columns reached it
    // adds 4 - 5 % 4 = 3 and reaches 8.
    reached += chars[i] == '\t' ? m_nTabWidth - reached % m_nTabWidth : 1;
    // At tab width 4, with a tab spanning columns 4 to 8, column 6 passes 8 - 2 >= 6 and stays
    // before the tab, while column 7 goes after it.
    if (reached >= column) {
      // A column in the first half of a wide tab places the position before the tab.
      if (chars[i] == '\t' && reached - m_nTabWidth / 2 >= column) return i;
      return i + 1;
    }
  }
  return length;
}

// The point is not clipped: a position left of m_nFirstCol or above m_nTopRow gives one outside
// the text area.
CPoint CCrystalTextView::TextPosToPoint(const CPoint& pos) {
  const int cell = GetCellWidth();
  return CPoint(GetMarginWidth() + cell * (GetColumnOfChar(pos.y, pos.x) - m_nFirstCol), (pos.y - m_nTopRow) * GetRowHeight());
}

// Finds the character whose cell holds the point, without the rounding at tabs that
// GetCharIndexAtColumn does.
CPoint CCrystalTextView::PointToTextPos(const CPoint& point) {
  const int count = GetLineCount();
  const int line = count > 0 ? std::clamp(point.y / GetRowHeight() + m_nTopRow, 0, count - 1) : 0;
  const int cell = std::max(1, GetCellWidth());
  const int column = std::max(0, (point.x - GetMarginWidth()) / cell + m_nFirstCol);
  const char* chars = GetLineChars(line);
  const int length = GetLineLength(line);
  int reached = 0;
  for (int i = 0; i < length; ++i) {
    reached += chars[i] == '\t' ? m_nTabWidth - reached % m_nTabWidth : 1;
    // reached is the column just after character i, hence the strict comparison: in plain text
    // column 3 stops at index 3, where reached becomes 4. A point anywhere on a tab gives the
    // tab's own index.
    if (reached > column) return CPoint(i, line);
  }
  return CPoint(length, line);
}

// ---- Caret ----

void CCrystalTextView::UpdateCaret() {
  Window* window = GetWindow();
  if (!window) return;
  const CaretState caret = GetCaretState();
  // The caret may belong to another window; it is then left alone unless this view has to show its
  // own.
  const bool ours = caret.exists && caret.owner == window;
  // A caret scrolled out to the left would be drawn over the margin, so it counts as not shown.
  if (m_bHasFocus && !m_bCaretSuppressed && GetColumnOfChar(m_ptCaret.y, m_ptCaret.x) >= m_nFirstCol) {
    // A caret of this window and size is only moved, so that an unchanged caret repaints nothing.
    const int height = GetRowHeight();
    if (!ours || caret.width != 2 || caret.height != height) CreateCaret(window, 2, height);
    const CPoint at = TextPosToPoint(m_ptCaret);
    SetCaretPos(at.x, at.y);
    // ShowCaret takes back one hide at a time. The count is read again here because CreateCaret
    // may just have replaced the caret.
    for (int hidden = GetCaretState().hideCount; hidden > 0; --hidden) ShowCaret(window);
  } else if (ours && caret.hideCount == 0) {
    // Reached only with a hide count of zero, so repeated calls do not pile up hides.
    HideCaret(window);
  }
}

void CCrystalTextView::SuppressCaret() {
  // A flag, not a count: one RestoreCaret ends any number of SuppressCaret calls.
  m_bCaretSuppressed = true;
  UpdateCaret();
}

void CCrystalTextView::RestoreCaret() {
  m_bCaretSuppressed = false;
  UpdateCaret();
}

// Leaves the selection and the scroll position alone. pos is stored unclamped, so the caller must
// pass a position inside the text.
void CCrystalTextView::SetCaretTextPos(const CPoint& pos) {
  m_ptCaret = pos;
  m_nStickyColumn = GetColumnOfChar(pos.y, pos.x);
  m_ptStickyAt = pos;
  UpdateCaret();
}

// ---- Selection ----

void CCrystalTextView::SetSelection(const CPoint& from, const CPoint& to) {
  if (from == m_ptSelFrom) {
    if (!(to == m_ptSelTo)) InvalidateRows(to.y, m_ptSelTo.y);
  } else {
    InvalidateRows(from.y, to.y);
    InvalidateRows(m_ptSelFrom.y, m_ptSelTo.y);
  }
  // Stored as given, so from may lie after to. The old ends must not be overwritten before the
  // rows above are worked out from them.
  m_ptSelFrom = from;
  m_ptSelTo = to;
}

void CCrystalTextView::NormalizeSelection() {
  if (PosBefore(m_ptSelTo, m_ptSelFrom)) {
    m_ptShownSelStart = m_ptSelTo;
    m_ptShownSelEnd = m_ptSelFrom;
  } else {
    m_ptShownSelStart = m_ptSelFrom;
    m_ptShownSelEnd = m_ptSelTo;
  }
}

void CCrystalTextView::GetSelection(CPoint& start, CPoint& end) {
  NormalizeSelection();
  start = m_ptShownSelStart;
  end = m_ptShownSelEnd;
}

bool CCrystalTextView::IsInSelection(int x, int line) const {
  const CPoint& s = m_ptShownSelStart;
  const CPoint& e = m_ptShownSelEnd;
  if (line < s.y || line > e.y) return false;
  if (s.y < line && line < e.y) return true;
  // On the first of several lines everything from s.x on counts, even an index past the line's
  // end.
  if (s.y < e.y) return line == e.y ? x < e.x : x >= s.x;
  return s.x <= x && x < e.x;
}

bool CCrystalTextView::IsPosSelected(const CPoint& pos) {
  NormalizeSelection();
  return IsInSelection(pos.x, pos.y);
}

void CCrystalTextView::SelectFound(const CPoint& pos, int length) {
  const CPoint start = ClampTextPos(pos);
  CPoint end(start.x + std::max(length, 0), start.y);
  end = ClampTextPos(end);
  // The caret lands behind the match, so a downward repeat that starts at the caret goes on after
  // it.
  m_ptCaret = m_ptSelAnchor = end;
  SetSelection(start, m_ptCaret);
  UpdateCaret();
  ScrollIntoView(m_ptCaret.x, m_ptCaret.y);
}

// ---- Words ----

CPoint CCrystalTextView::WordStartBefore(int x, int line) {
  const char* chars = GetLineChars(line);
  // Keeps chars[x - 1] inside the line. If the character before x is not a word character, x
  // itself comes back.
  x = std::clamp(x, 0, GetLineLength(line));
  while (x > 0 && IsWordChar(chars[x - 1])) --x;
  return CPoint(x, line);
}

CPoint CCrystalTextView::WordEndAfter(int x, int line) {
  const char* chars = GetLineChars(line);
  const int length = GetLineLength(line);
  x = std::clamp(x, 0, length);
  while (x < length && IsWordChar(chars[x])) ++x;
  return CPoint(x, line);
}

// ---- Keeping a position in view ----

void CCrystalTextView::ScrollIntoView(int x, int line) {
  const int rows = GetVisibleRows();
  int top = m_nTopRow;
  if (line >= top + rows) top = line - rows + 1;
  if (line < top) top = line;
  top = std::min(top, GetLineCount() - 1);
  top = std::max(top, 0);
  if (top != m_nTopRow) ScrollToLine(top, false, true);

  const int column = GetColumnOfChar(line, x);
  const int cols = GetVisibleColumns();
  int first = m_nFirstCol;
  // A column equal to first + cols is still accepted: with 80 columns from 0, column 80 does not
  // scroll and column 85 makes first 5.
  if (column > first + cols) first = column - cols;
  if (column < first) first = column;
  first = std::min(first, GetWidestLine() - 1);
  first = std::max(first, 0);
  if (first != m_nFirstCol) {
    ScrollToColumn(first, false, true);
    // The caret's point and whether it shows both depend on m_nFirstCol.
    UpdateCaret();
  }
}

// ---- Moves ----

void CCrystalTextView::FinishMove(bool extend, bool keepSticky) {
  // Vertical moves pass keepSticky, so crossing a short line does not lose the column they started
  // from.
  if (!keepSticky) m_nStickyColumn = GetColumnOfChar(m_ptCaret.y, m_ptCaret.x);
  m_ptStickyAt = m_ptCaret;
  // Scrolling comes before UpdateCaret, which works out the caret's point from m_nTopRow and
  // m_nFirstCol.
  ScrollIntoView(m_ptCaret.x, m_ptCaret.y);
  UpdateCaret();
  // Moving the anchor to the caret makes the selection set next an empty one; with extend the
  // anchor stays and the selection grows from it.
  if (!extend) m_ptSelAnchor = m_ptCaret;
  SetSelection(m_ptSelAnchor, m_ptCaret);
}

void CCrystalTextView::MoveLeft(bool extend) {
  NormalizeSelection();
  // Without extend, a selection collapses to its start and the caret takes no further step.
  if (!extend && !(m_ptShownSelStart == m_ptShownSelEnd)) {
    m_ptCaret = m_ptShownSelStart;
  } else if (m_ptCaret.x > 0) {
    --m_ptCaret.x;
  } else if (m_ptCaret.y > 0) {
    --m_ptCaret.y;
    m_ptCaret.x = GetLineLength(m_ptCaret.y);
  }
  FinishMove(extend, false);
}

void CCrystalTextView::MoveRight(bool extend) {
  NormalizeSelection();
  if (!extend && !(m_ptShownSelStart == m_ptShownSelEnd)) {
    m_ptCaret = m_ptShownSelEnd;
  } else if (m_ptCaret.x >= GetLineLength(m_ptCaret.y)) {
    // At the end of the last line the caret stays where it is.
    if (m_ptCaret.y < GetLineCount() - 1) m_ptCaret = CPoint(0, m_ptCaret.y + 1);
  } else {
    ++m_ptCaret.x;
  }
  FinishMove(extend, false);
}

void CCrystalTextView::MoveWordLeft(bool extend) {
  NormalizeSelection();
  if (!extend && !(m_ptShownSelStart == m_ptShownSelEnd)) {
    // MoveLeft finds the same selection and collapses it to its start.
    MoveLeft(false);
    return;
  }
  if (m_ptCaret.x == 0) {
    if (m_ptCaret.y == 0) return;
    --m_ptCaret.y;
    m_ptCaret.x = GetLineLength(m_ptCaret.y);
  }
  const char* chars = GetLineChars(m_ptCaret.y);
  int x = m_ptCaret.x;
  while (x > 0 && IsBlankChar(chars[x - 1])) --x;
  // In "foo += bar" with the caret at 7, the blank is skipped to 6 and the run "+=" then takes it
  // to 4; the next call skips to 3 and stops at 0.
  if (x > 0) {
    const bool word = IsWordChar(chars[x - 1]);
    --x;
    if (word) {
      while (x > 0 && IsWordChar(chars[x - 1])) --x;
    } else {
      while (x > 0 && !IsWordChar(chars[x - 1]) && chars[x - 1] != '_' && !IsBlankChar(chars[x - 1])) --x;
    }
  }
  m_ptCaret.x = x;
  FinishMove(extend, false);
}

void CCrystalTextView::MoveWordRight(bool extend) {
  NormalizeSelection();
  if (!extend && !(m_ptShownSelStart == m_ptShownSelEnd)) {
    MoveRight(false);
    return;
  }
  if (m_ptCaret.x >= GetLineLength(m_ptCaret.y)) {
    if (m_ptCaret.y >= GetLineCount() - 1) return;
    m_ptCaret = CPoint(0, m_ptCaret.y + 1);
  }
  const int length = GetLineLength(m_ptCaret.y);
  // The line just entered is empty, so MoveRight carries the caret on to the line after it, or
  // leaves it here on the last line.
  if (m_ptCaret.x >= length) {
    MoveRight(extend);
    return;
  }
  const char* chars = GetLineChars(m_ptCaret.y);
  int x = m_ptCaret.x;
  // Skips the run at the caret and then the blanks behind it: in "foo  bar" the caret goes from 0
  // over 3 to 5.
  if (IsWordChar(chars[x])) {
    while (x < length && IsWordChar(chars[x])) ++x;
  } else {
    while (x < length && !IsWordChar(chars[x]) && chars[x] != '_' && !IsBlankChar(chars[x])) ++x;
  }
  while (x < length && IsBlankChar(chars[x])) ++x;
  m_ptCaret.x = x;
  FinishMove(extend, false);
}

void CCrystalTextView::MoveUp(bool extend) {
  NormalizeSelection();
  if (!extend && !(m_ptShownSelStart == m_ptShownSelEnd)) m_ptCaret = m_ptShownSelStart;
  if (m_ptCaret.y > 0) {
    // The kept column holds while the caret stays where the last move left it; a caret placed by
    // other means (mouse, find, edits) starts from its own column.
    if (m_nStickyColumn == -1 || !(m_ptCaret == m_ptStickyAt)) m_nStickyColumn = GetColumnOfChar(m_ptCaret.y, m_ptCaret.x);
    --m_ptCaret.y;
    // A line shorter than the kept column gives its end, while m_nStickyColumn itself stays for
    // the next line.
    m_ptCaret.x = std::min(GetCharIndexAtColumn(m_ptCaret.y, m_nStickyColumn), GetLineLength(m_ptCaret.y));
  }
  FinishMove(extend, true);
}

void CCrystalTextView::MoveDown(bool extend) {
  NormalizeSelection();
  if (!extend && !(m_ptShownSelStart == m_ptShownSelEnd)) m_ptCaret = m_ptShownSelEnd;
  if (m_ptCaret.y < GetLineCount() - 1) {
    // The kept column holds while the caret stays where the last move left it; a caret placed by
    // other means (mouse, find, edits) starts from its own column.
    if (m_nStickyColumn == -1 || !(m_ptCaret == m_ptStickyAt)) m_nStickyColumn = GetColumnOfChar(m_ptCaret.y, m_ptCaret.x);
    ++m_ptCaret.y;
    m_ptCaret.x = std::min(GetCharIndexAtColumn(m_ptCaret.y, m_nStickyColumn), GetLineLength(m_ptCaret.y));
  }
  FinishMove(extend, true);
}

void CCrystalTextView::MovePageUp(bool extend) {
  const int rows = GetVisibleRows();
  // One row of the old page stays in view: with 20 rows and top 50 the new top is 31, and row 50
  // is shown last.
  const int top = std::max(m_nTopRow - rows + 1, 0);
  if (top != m_nTopRow) ScrollToLine(top, false, true);
  m_ptCaret.y = std::max(m_ptCaret.y - (rows - 1), 0);
  // Page moves keep the character index, not the column, and FinishMove then takes a new sticky
  // column from it.
  m_ptCaret.x = std::min(m_ptCaret.x, GetLineLength(m_ptCaret.y));
  FinishMove(extend, false);
}

void CCrystalTextView::MovePageDown(bool extend) {
  const int rows = GetVisibleRows();
  const int last = GetLineCount() - 1;
  const int top = std::min(m_nTopRow + rows - 1, last);
  if (top != m_nTopRow) ScrollToLine(top, false, true);
  m_ptCaret.y = std::clamp(m_ptCaret.y + (rows - 1), 0, last);
  m_ptCaret.x = std::min(m_ptCaret.x, GetLineLength(m_ptCaret.y));
  FinishMove(extend, false);
}

void CCrystalTextView::MoveHome(bool extend) {
  const char* chars = GetLineChars(m_ptCaret.y);
  const int length = GetLineLength(m_ptCaret.y);
  int first = 0;
  while (first < length && IsBlankChar(chars[first])) ++first;
  // Switches between the first non-blank and the line start: in "    abc" the caret goes from 7 to
  // 4, then to 0, then to 4 again. A blank or empty line gives 0.
  m_ptCaret.x = (first == length || m_ptCaret.x == first) ? 0 : first;
  FinishMove(extend, false);
}

void CCrystalTextView::MoveLineStart(bool extend) {
  m_ptCaret.x = 0;
  FinishMove(extend, false);
}

void CCrystalTextView::MoveLineEnd(bool extend) {
  m_ptCaret.x = GetLineLength(m_ptCaret.y);
  FinishMove(extend, false);
}

void CCrystalTextView::MoveTextBegin(bool extend) {
  m_ptCaret = CPoint(0, 0);
  FinishMove(extend, false);
}

void CCrystalTextView::MoveTextEnd(bool extend) {
  const int last = GetLineCount() - 1;
  m_ptCaret = CPoint(GetLineLength(last), last);
  FinishMove(extend, false);
}

// ---- Clipboard and select all ----

void CCrystalTextView::CopySelection() {
  if (!HasSelection()) return;
  NormalizeSelection();
  CString text;
  GetText(m_ptShownSelStart, m_ptShownSelEnd, text);
  PutToClipboard(text);
}

bool CCrystalTextView::PutToClipboard(const char* text) {
  // Null or empty text leaves the clipboard's content untouched.
  if (!text || !*text) return false;
  const CursorId previous = SetCursor(IDC_WAIT);
  Clipboard::SetText(text);
  SetCursor(previous);
  return true;
}

bool CCrystalTextView::GetFromClipboard(CString& text) {
  std::string raw;
  if (!Clipboard::GetText(&raw)) return false;
  // A line feed without a carriage return before it gains one.
  std::string out;
  out.reserve(raw.size() + raw.size() / 16);
  for (size_t i = 0; i < raw.size(); ++i) {
    // Looks at the source text, so an existing pair is kept: "a\nb\r\n" becomes "a\r\nb\r\n".
    if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r')) out += '\r';
    out += raw[i];
  }
  // Taken as a C string, so the text ends at the first zero byte.
  text = out.c_str();
  return true;
}

bool CCrystalTextView::HasClipboardText() { return Clipboard::IsFormatAvailable(CF_TEXT); }

void CCrystalTextView::OnEditCopy() { CopySelection(); }

void CCrystalTextView::OnUpdateEditCopy(CCmdUI* cmdUI) { cmdUI->Enable(HasSelection()); }

void CCrystalTextView::OnEditSelectAll() {
  const int last = GetLineCount() - 1;
  // The caret goes to the end of the text, but the view is not scrolled after it.
  m_ptCaret = CPoint(GetLineLength(last), last);
  SetSelection(CPoint(0, 0), m_ptCaret);
  UpdateCaret();
}

void CCrystalTextView::OnUpdateEditSelectAll(CCmdUI* cmdUI) { cmdUI->Enable(true); }
