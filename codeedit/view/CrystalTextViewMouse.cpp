// Scrolling and the mouse in the text view: line and column scrolling (stepwise too), the scroll
// bars' state and requests, the wheel, resizing, focus, selections by characters, words and lines,
// scrolling while a selection is held outside the window, cursors and dragging the selection out.
#include <algorithm>
#include <cstdlib>

#include "codeedit/text/CrystalTextBuffer.h"
#include "codeedit/view/CrystalTextView.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/window/Pointer.h"
#include "platform/ui/window/ScrollBars.h"
#include "platform/ui/window/Timers.h"

namespace {

bool PosIsBefore(const CPoint& a, const CPoint& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

bool KeyHeld(int key) { return GetKeyState(key) < 0; }

}  // namespace

// ---- Scrolling ----

void CCrystalTextView::ScrollToLine(int line, bool direct, bool updateBar) {
  // Nothing below checks the range of line, so callers clamp it first. Asking for the current top
  // row costs no scroll and no repaint.
  if (line == m_nTopRow) return;
  Window* window = GetWindow();
  const int rowHeight = GetRowHeight();
  if (direct || !m_bSmoothScroll) {
    const int old = m_nTopRow;
    m_nTopRow = line;
    if (window) {
      // The shift is old minus new row, so moving the top from 10 to 13 with 16 pixel rows shifts
      // the content by -48, that is, upwards.
      window->ScrollWindow(0, (old - line) * rowHeight);
      if (updateBar) SetScrollPos(window, SB_VERT, m_nTopRow);
    }
    return;
  }
  // The step is fixed before the loop from the whole distance: 20 rows give 20 / 6 + 1 = 4, hence
  // five passes. The added 1 keeps the step above zero for distances under 6, where the loop would
  // otherwise never end. The min and max below stop the last pass from overshooting.
  const int step = std::abs(line - m_nTopRow) / 6 + 1;
  while (m_nTopRow != line) {
    const int old = m_nTopRow;
    m_nTopRow = line > old ? std::min(old + step, line) : std::max(old - step, line);
    if (window) {
      window->ScrollWindow(0, (old - m_nTopRow) * rowHeight);
      if (updateBar) SetScrollPos(window, SB_VERT, m_nTopRow);
      // Painting at once makes each intermediate position visible. Left to the message loop, the
      // steps would merge into one late repaint.
      window->UpdateWindow();
    }
  }
}

// Columns are reached in one jump whatever the unnamed flag says. The caret is left to the caller,
// which is why the callers that scroll sideways on request follow up with UpdateCaret.
void CCrystalTextView::ScrollToColumn(int column, bool, bool updateBar) {
  if (column == m_nFirstCol) return;
  const int old = m_nFirstCol;
  m_nFirstCol = column;
  Window* window = GetWindow();
  if (!window) return;
  CRect area = GetClientRect();
  // The margin is cut out of both the scrolled area and its clip, so line numbers and marks stay
  // in place while the text moves beside them.
  area.left += GetMarginWidth();
  window->ScrollWindow((old - column) * GetCellWidth(), 0, &area, &area);
  window->UpdateWindow();
  if (updateBar) SetScrollPos(window, SB_HORZ, m_nFirstCol);
}

void CCrystalTextView::UpdateVertScrollBar(bool positionOnly) { UpdateScrollBar(SB_VERT, positionOnly); }

void CCrystalTextView::UpdateHorzScrollBar(bool positionOnly) { UpdateScrollBar(SB_HORZ, positionOnly); }

// Both bars follow one rule over rows or columns: hidden, and scrolled back to the start, while
// everything fits; otherwise shown (when more than one row is visible) with the view's page.
void CCrystalTextView::UpdateScrollBar(int bar, bool positionOnly) {
  Window* window = GetWindow();
  if (!window) return;
  const bool vertical = bar == SB_VERT;
  // This is a reference to the member itself, so once the scroll calls below have changed the
  // position, the value written to the bar is the new one.
  int& first = vertical ? m_nTopRow : m_nFirstCol;
  if (positionOnly) {
    SetScrollPos(window, bar, first);
    return;
  }
  const int visible = vertical ? GetVisibleRows() : GetVisibleColumns();
  const int extent = vertical ? GetLineCount() : GetWidestLine();
  // Both calls pass false for updateBar because SetScrollInfo at the end writes the position
  // together with the range.
  if (visible >= extent) {
    if (vertical) ScrollToLine(0, false, false);
    else ScrollToColumn(0, false, false);
    ShowScrollBar(window, bar, false);
  } else if (GetVisibleRows() > 1) {
    ShowScrollBar(window, bar, true);
  }
  if (visible >= extent && first > 0) {
    first = 0;
    window->Invalidate();
    UpdateCaret();
  }
  SCROLLINFO info;
  info.fMask = SIF_DISABLENOSCROLL | SIF_PAGE | SIF_POS | SIF_RANGE;
  info.nMin = 0;
  // The range is inclusive, so 100 rows give 0 to 99. With a page of 30 the thumb then stops at 99
  // - 30 + 1 = 70, where the last row is at the bottom.
  info.nMax = extent - 1;
  // nPage is unsigned, so a negative count would turn into a huge page without this floor.
  info.nPage = static_cast<UINT>(std::max(visible, 0));
  info.nPos = first;
  SetScrollInfo(window, bar, &info);
}

// Turns a scroll bar request into a new top row. Line steps and thumb moves go there directly,
// while page and end jumps may be stepped by ScrollToLine if smooth scrolling is on.
void CCrystalTextView::OnVScroll(UINT code) {
  Window* window = GetWindow();
  if (!window) return;
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window, SB_VERT, &info);
  const int page = static_cast<int>(info.nPage);
  int top = m_nTopRow;
  bool direct = false;
  switch (code) {
    case SB_LINEUP: top = m_nTopRow - 1, direct = true; break;
    case SB_LINEDOWN: top = m_nTopRow + 1, direct = true; break;
    // One row of the old page stays in view. With a page of 30 and top row 50 the new top is 21,
    // and row 50 becomes the last one shown; paging down gives 79, which was the last one before.
    case SB_PAGEUP: top = m_nTopRow - page + 1; break;
    case SB_PAGEDOWN: top = m_nTopRow + page - 1; break;
    case SB_TOP:
      // The scroll is done here already, so the call after the switch finds row 0 on top and
      // returns at once.
      ScrollToLine(0, false, true);
      top = 0;
      break;
    // One row more than a full page: 100 lines with 30 visible rows give 71, which leaves an empty
    // row below the last line.
    case SB_BOTTOM: top = GetLineCount() - GetVisibleRows() + 1; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = info.nTrackPos, direct = true; break;
    default: return;
  }
  // The last line may stand at the top of the window. The inner max keeps the upper bound from
  // falling below 0 on an empty text, since std::clamp needs ordered bounds.
  top = std::clamp(top, 0, std::max(0, GetLineCount() - 1));
  ScrollToLine(top, direct, true);
}

void CCrystalTextView::OnHScroll(UINT code) {
  Window* window = GetWindow();
  if (!window) return;
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window, SB_HORZ, &info);
  const int page = static_cast<int>(info.nPage);
  int first = m_nFirstCol;
  switch (code) {
    case SB_LINELEFT: --first; break;
    case SB_LINERIGHT: ++first; break;
    case SB_PAGELEFT: first = m_nFirstCol - page + 1; break;
    case SB_PAGERIGHT: first = m_nFirstCol + page - 1; break;
    case SB_LEFT: first = 0; break;
    case SB_RIGHT: first = GetWidestLine() - GetVisibleColumns() + 1; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: first = info.nTrackPos; break;
    default: return;
  }
  // The order of the two limits matters: if the widest line is 0, the first gives -1 and the
  // second brings it back to 0.
  first = std::min(first, GetWidestLine() - 1);
  first = std::max(first, 0);
  ScrollToColumn(first, true, true);
  UpdateCaret();
}

void CCrystalTextView::ScrollUp() {
  if (m_nTopRow > 0) ScrollToLine(m_nTopRow - 1, false, true);
}

void CCrystalTextView::ScrollDown() {
  if (m_nTopRow < GetLineCount() - 1) ScrollToLine(m_nTopRow + 1, false, true);
}

void CCrystalTextView::ScrollLeft() {
  if (m_nFirstCol > 0) {
    ScrollToColumn(m_nFirstCol - 1, false, true);
    UpdateCaret();
  }
}

void CCrystalTextView::ScrollRight() {
  if (m_nFirstCol < GetWidestLine() - 1) {
    ScrollToColumn(m_nFirstCol + 1, false, true);
    UpdateCaret();
  }
}

// Only the sign of delta counts, not its size: each call moves three rows, downwards for zero or
// negative values.
void CCrystalTextView::OnMouseWheel(int delta) {
  const int count = GetLineCount();
  const int rows = GetVisibleRows();
  int top = m_nTopRow + (delta <= 0 ? 3 : -3);
  // The wheel stops at a full last page: with 100 lines and 30 rows, 69 + 3 = 72 becomes 70. For a
  // text shorter than the window this is negative, so the limit to 0 has to come after it.
  if (top >= count - rows + 1) top = count - rows;
  top = std::max(top, 0);
  ScrollToLine(top, false, true);
}

void CCrystalTextView::OnSize() {
  // The resets come before the bar updates, which ask for the visible rows and columns and must
  // not work with those of the old size. PaintRows makes a new bitmap when it finds none.
  m_pRowBitmap.reset();
  m_nVisibleRows = m_nVisibleCols = -1;
  UpdateVertScrollBar(false);
  UpdateHorzScrollBar(false);
}

// ---- Focus ----

void CCrystalTextView::OnSetFocus() {
  m_bHasFocus = true;
  // The selection is drawn only with focus or with m_bShowSelUnfocused set, so its rows need a
  // repaint whenever focus changes.
  if (HasSelection()) InvalidateRows(m_ptSelFrom.y, m_ptSelTo.y);
  UpdateCaret();
}

void CCrystalTextView::OnKillFocus() {
  m_bHasFocus = false;
  UpdateCaret();
  if (HasSelection()) InvalidateRows(m_ptSelFrom.y, m_ptSelTo.y);
  if (m_bMouseSelecting) EndMouseSelection();
}

// Ends the tracking begun by a press or double click. The flag falls even without a window, and
// capture is released only if this view holds it, so that of another window is left alone.
void CCrystalTextView::EndMouseSelection() {
  Window* window = GetWindow();
  m_bMouseSelecting = false;
  if (!window) return;
  if (WindowSystem::Instance().GetCapture() == window) WindowSystem::Instance().ReleaseCapture();
  // If SetTimer returned 0, the constant id is used instead.
  window->KillTimer(m_nScrollTimer ? m_nScrollTimer : static_cast<UINT_PTR>(kTextViewScrollTimer));
  m_nScrollTimer = 0;
}

// ---- Mouse ----

CPoint CCrystalTextView::MouseTextPos(CPoint point) {
  // Half a cell is added so that a click lands on the nearer boundary between characters: with 8
  // pixel cells, a click 5 pixels into a character moves to 9, which is in the next cell.
  point.x += GetCellWidth() / 2;
  return PointToTextPos(point);
}

// The end of a line is the start of the next one, so a line selection takes in the line break. The
// last line has no next one and ends at its own length.
CPoint CCrystalTextView::LineEndOf(int line) {
  if (line >= GetLineCount() - 1) return CPoint(GetLineLength(line), line);
  return CPoint(0, line + 1);
}

// A press in the margin selects lines, one in the text characters or, with Ctrl, words. Shift
// keeps the old anchor and so extends the selection. Apart from select all and a press inside the
// selection, each case ends by starting the tracking that OnMouseMove, OnTimer and OnLButtonUp
// continue.
void CCrystalTextView::OnLButtonDown(UINT, CPoint point) {
  Window* window = GetWindow();
  const bool shift = KeyHeld(VK_SHIFT), control = KeyHeld(VK_CONTROL);
  if (point.x < GetMarginWidth()) {
    if (control) {
      OnEditSelectAll();
      return;
    }
    const CPoint pos = MouseTextPos(point);
    m_ptCaret = CPoint(0, pos.y);
    if (!shift) m_ptSelAnchor = CPoint(0, pos.y);
    UpdateCaret();
    ScrollIntoView(m_ptCaret.x, m_ptCaret.y);
    SetSelection(LineEndOf(m_ptSelAnchor.y), m_ptCaret);
    m_bWordSelect = false;
    m_bLineSelect = true;
  } else {
    NormalizeSelection();
    // The unshifted point is used here, since the question is which character lies under the
    // pointer, not which boundary is nearest. A press inside the selection changes nothing yet: a
    // move then starts a drag, a release sets the caret.
    if (IsInSelection(PointToTextPos(point).x, PointToTextPos(point).y)) {
      m_bDragPending = true;
      return;
    }
    const CPoint pos = MouseTextPos(point);
    m_ptCaret = pos;
    if (!shift) m_ptSelAnchor = pos;
    CPoint from = m_ptSelAnchor, to = m_ptCaret;
    if (control) {
      if (PosIsBefore(m_ptCaret, m_ptSelAnchor)) {
        from = WordStartBefore(m_ptCaret.x, m_ptCaret.y);
        to = WordEndAfter(m_ptSelAnchor.x, m_ptSelAnchor.y);
      } else {
        from = WordStartBefore(m_ptSelAnchor.x, m_ptSelAnchor.y);
        to = WordEndAfter(m_ptCaret.x, m_ptCaret.y);
      }
      m_ptCaret = to;
      m_bWordSelect = true;
    } else {
      m_bWordSelect = false;
    }
    m_bLineSelect = false;
    UpdateCaret();
    ScrollIntoView(m_ptCaret.x, m_ptCaret.y);
    SetSelection(from, to);
  }
  if (!window) return;
  // Capture brings mouse messages from outside the window. The timer fires every 100 ms because a
  // pointer held still out there sends none, yet the text has to go on scrolling.
  WindowSystem::Instance().SetCapture(window);
  m_nScrollTimer = window->SetTimer(kTextViewScrollTimer, 100);
  m_bMouseSelecting = true;
}

// A word or character selection from the anchor to the mouse position; the caret goes to its
// moving end.
void CCrystalTextView::SpanSelectionTo(const CPoint& pos, CPoint* from, CPoint* to) {
  if (!m_bWordSelect) {
    m_ptCaret = pos;
    *from = m_ptSelAnchor;
    *to = m_ptCaret;
    return;
  }
  // Both ends are widened to word limits, and the anchor's word stays selected whichever side the
  // mouse is on. Hence the two cases: the earlier position gets the word start, the later one the
  // word end.
  if (PosIsBefore(pos, m_ptSelAnchor)) {
    *from = WordStartBefore(pos.x, pos.y);
    *to = WordEndAfter(m_ptSelAnchor.x, m_ptSelAnchor.y);
  } else {
    *from = WordStartBefore(m_ptSelAnchor.x, m_ptSelAnchor.y);
    *to = WordEndAfter(pos.x, pos.y);
  }
  m_ptCaret = *to;
}

void CCrystalTextView::OnMouseMove(UINT, CPoint point) {
  if (m_bMouseSelecting) {
    const CPoint pos = MouseTextPos(point);
    const bool inMargin = point.x < GetMarginWidth();
    if (m_bLineSelect && inMargin) {
      CPoint from, to;
      if (PosIsBefore(pos, m_ptSelAnchor)) {
        m_ptCaret = CPoint(0, pos.y);
        from = m_ptCaret;
        to = LineEndOf(m_ptSelAnchor.y);
      } else {
        m_ptCaret = CPoint(0, pos.y);
        from = LineEndOf(pos.y);
        to = CPoint(0, m_ptSelAnchor.y);
      }
      UpdateCaret();
      SetSelection(from, to);
      return;
    }
    // Leaving the margin turns the line selection into a character selection from the same anchor,
    // and returning does not bring it back. The cursor is set by hand because Windows sends no
    // cursor requests while the mouse is captured.
    if (m_bLineSelect) {
      SetCursor(IDC_IBEAM);
      m_bLineSelect = m_bWordSelect = false;
    }
    CPoint from, to;
    SpanSelectionTo(pos, &from, &to);
    UpdateCaret();
    SetSelection(from, to);
  }
  if (m_bDragPending) {
    // Cleared first, so that a move handled while the drag is running cannot start a second one.
    m_bDragPending = false;
    StartDrag();
  }
}

void CCrystalTextView::OnLButtonUp(UINT, CPoint point) {
  if (m_bMouseSelecting) {
    const CPoint pos = MouseTextPos(point);
    CPoint from, to;
    if (m_bLineSelect) {
      if (PosIsBefore(pos, m_ptSelAnchor)) {
        m_ptCaret = CPoint(0, pos.y);
        from = m_ptCaret;
        to = LineEndOf(m_ptSelAnchor.y);
      } else {
        // On release the caret goes to the end of the selected lines, whereas during the move it
        // stayed at the start of the line under the mouse.
        m_ptCaret = LineEndOf(pos.y);
        from = m_ptCaret;
        to = CPoint(0, m_ptSelAnchor.y);
      }
    } else {
      SpanSelectionTo(pos, &from, &to);
    }
    ScrollIntoView(m_ptCaret.x, m_ptCaret.y);
    UpdateCaret();
    SetSelection(from, to);
    EndMouseSelection();
  }
  // The press fell inside the selection and no move followed, so it was a plain click: the
  // selection collapses to the caret.
  if (m_bDragPending) {
    m_bDragPending = false;
    m_ptCaret = MouseTextPos(point);
    ScrollIntoView(m_ptCaret.x, m_ptCaret.y);
    UpdateCaret();
    SetSelection(m_ptCaret, m_ptCaret);
    }
}

void CCrystalTextView::OnLButtonDblClk(UINT, CPoint point) {
  if (m_bMouseSelecting) return;
  const CPoint pos = MouseTextPos(point);
  // The anchor stays at the clicked position rather than at the word's start, so SpanSelectionTo
  // can find this word again when the mouse moves on to either side.
  m_ptCaret = m_ptSelAnchor = pos;
  const CPoint from = WordStartBefore(pos.x, pos.y);
  const CPoint to = WordEndAfter(pos.x, pos.y);
  m_ptCaret = to;
  SetSelection(from, to);
  UpdateCaret();
  ScrollIntoView(m_ptCaret.x, m_ptCaret.y);
  Window* window = GetWindow();
  if (!window) return;
  WindowSystem::Instance().SetCapture(window);
  m_nScrollTimer = window->SetTimer(kTextViewScrollTimer, 100);
  m_bWordSelect = true;
  m_bLineSelect = false;
  m_bMouseSelecting = true;
}

void CCrystalTextView::OnRButtonDown(UINT, CPoint point) {
  point.x += GetCellWidth() / 2;
  const CPoint pos = PointToTextPos(point);
  if (point.x < GetMarginWidth()) {
    ToggleBookmark(pos.y, -1);
    return;
  }
  // A press inside the selection leaves it and the caret as they are; elsewhere in the text both
  // move to the click.
  if (IsInSelection(pos.x, pos.y)) return;
  m_ptCaret = m_ptSelAnchor = pos;
  SetSelection(pos, pos);
  ScrollIntoView(m_ptCaret.x, m_ptCaret.y);
  UpdateCaret();
}

void CCrystalTextView::OnTimer(UINT_PTR id) {
  if (id != kTextViewScrollTimer) return;
  Window* window = GetWindow();
  if (!window) return;
  // A timer message carries no mouse position, so the current one is fetched.
  const CPoint point = window->ScreenToClient(WindowSystem::Instance().GetCursorPos());
  const CRect client = GetClientRect();
  const int rowHeight = GetRowHeight();
  bool scrolled = false;
  int top = m_nTopRow;
  // Speed depends on the distance: with 16 pixel rows and the client top at 0, y = -10 scrolls one
  // row per tick and y = -20 three. The bottom edge works the same way.
  if (point.y < client.top - rowHeight) {
    top -= 3;
  } else if (point.y < client.top) {
    top -= 1;
  } else if (point.y >= client.bottom + rowHeight) {
    top += 3;
  } else if (point.y >= client.bottom) {
    top += 1;
  }
  top = std::clamp(top, 0, std::max(0, GetLineCount() - 1));
  if (top != m_nTopRow) {
    ScrollToLine(top, false, true);
    scrolled = true;
  }
  int first = m_nFirstCol;
  if (point.x < client.left) {
    --first;
  } else if (point.x >= client.right) {
    ++first;
  }
  first = std::min(first, GetWidestLine() - 1);
  first = std::max(first, 0);
  if (first != m_nFirstCol) {
    ScrollToColumn(first, false, true);
    UpdateCaret();
    scrolled = true;
  }
  // While nothing scrolls, the selection is left to OnMouseMove. After a scroll the same pixel
  // lies over other text, so the position has to be worked out anew although the mouse has not
  // moved.
  if (!scrolled) return;
  const CPoint pos = MouseTextPos(point);
  if (!(pos == m_ptCaret)) {
    m_ptCaret = pos;
    UpdateCaret();
  }
  SetSelection(m_ptSelAnchor, m_ptCaret);
}

bool CCrystalTextView::OnSetCursor(UINT hitTest) {
  Window* window = GetWindow();
  if (hitTest != HTCLIENT || !window) return false;
  const CPoint point = window->ScreenToClient(WindowSystem::Instance().GetCursorPos());
  if (point.x < GetMarginWidth()) {
    SetCursor(IDC_TEXTVIEW_MARGIN);
    return true;
  }
  // IsInSelection is asked after normalising, as in OnLButtonDown, so the arrow appears where a
  // press would prepare a drag.
  NormalizeSelection();
  const CPoint pos = PointToTextPos(point);
  SetCursor(IsInSelection(pos.x, pos.y) ? IDC_ARROW : IDC_IBEAM);
  return true;
}

// ---- Dragging out ----

bool CCrystalTextView::PrepareDragData(DragData& data) {
  NormalizeSelection();
  if (m_ptShownSelStart == m_ptShownSelEnd) return false;
  CString text;
  GetText(m_ptShownSelStart, m_ptShownSelEnd, text);
  // The added 1 copies the terminating zero, which CF_TEXT requires: "abc" becomes four bytes.
  std::vector<uint8_t> bytes(text.GetString(), text.GetString() + text.GetLength() + 1);
  data.formats[CF_TEXT] = std::move(bytes);
  m_ptDragFrom = m_ptShownSelStart;
  m_ptDragTo = m_ptShownSelEnd;
  return true;
}

// Only copying is offered, so OnDropSource has no text to remove afterwards.
DROPEFFECT CCrystalTextView::GetDropEffect() { return DROPEFFECT_COPY; }

void CCrystalTextView::OnDropSource(DROPEFFECT) {}

void CCrystalTextView::StartDrag() {
  DragData data;
  if (!PrepareDragData(data)) return;
  // The group stays open for the whole drag, so that edits a drop makes in this same buffer fall
  // inside it. An empty selection has returned before this point, which keeps opening and closing
  // paired.
  if (m_pTextBuffer) m_pTextBuffer->OpenUndoGroup(false);
  m_bDragSource = true;
  const DROPEFFECT effect = DoDragDrop(data, GetDropEffect());
  if (effect != DROPEFFECT_NONE) OnDropSource(effect);
  m_bDragSource = false;
  if (m_pTextBuffer) m_pTextBuffer->CloseUndoGroup(this);
}
