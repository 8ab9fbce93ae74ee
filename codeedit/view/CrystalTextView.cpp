// The text view: construction, its window and message routing, metrics and caches, the buffer it
// shows and the changes the buffer reports.
#include "codeedit/view/CrystalTextView.h"

#include <algorithm>

#include "codeedit/text/CrystalTextBuffer.h"
#include "codeedit/text/UpdateContext.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/window/ScrollBars.h"

namespace {
enum : UINT { WM_SYSCOLORCHANGE_MSG = 0x0015 };
}  // namespace

// A virtual call in a constructor stays in this class, so an override of ResetView does not run
// here. It turns the metrics from 0 into -1, the mark for "not measured yet".
CCrystalTextView::CCrystalTextView() { ResetView(); }

CCrystalTextView::~CCrystalTextView() {
  // The window goes first, while the buffer pointer is still valid for the messages its
  // destruction sends. Detaching then keeps the buffer from reporting changes to a dead view.
  DestroyWindow();
  if (m_pTextBuffer) m_pTextBuffer->DetachView(this);
  m_pTextBuffer = nullptr;
}

// ---- Window ----

bool CCrystalTextView::Create(Window* parent, const CRect& rect, UINT id) {
  DestroyWindow();
  WindowCreateParams params;
  params.rect = rect;
  params.parent = parent;
  params.id = id;
  params.cursor = IDC_IBEAM;
  params.title = "CCrystalTextView";
  // A window whose OnCreate answered -1 has cleared m_pWindow again, so HasWindow is checked as
  // well as the returned pointer.
  return Window::Create(params, this) != nullptr && HasWindow();
}

void CCrystalTextView::DestroyWindow() {
  // The stored pointer may outlive its window, for instance when the parent was destroyed, so it
  // is checked before use.
  if (Window::IsWindow(m_pWindow)) m_pWindow->Destroy();
  m_pWindow = nullptr;
}

Window* CCrystalTextView::GetWindow() const { return Window::IsWindow(m_pWindow) ? m_pWindow : nullptr; }

CRect CCrystalTextView::GetClientRect() const {
  Window* w = GetWindow();
  return w ? w->GetClientRect() : m_rcNoWindow;
}

bool CCrystalTextView::OnMessage(Window& window, const Message& m, LRESULT* result) {
  switch (m.message) {
    case WM_CREATE:
      // Set before OnCreate runs, so handlers can already reach the window through GetWindow while
      // Create is still under way.
      m_pWindow = &window;
      *result = OnCreate();
      if (*result == -1) m_pWindow = nullptr;
      return true;
    case WM_DESTROY:
      // Runs while m_pWindow is still set, because OnDestroy compares it with the owner of the
      // caret.
      OnDestroy();
      m_pWindow = nullptr;
      return true;
    case WM_SIZE:
      if (m_pWindow == &window) OnSize();
      return true;
    // Reports the background as erased, so it is not cleared just before the rows are painted,
    // which would flicker.
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_VSCROLL:
      OnVScroll(LOWORD(m.wParam));
      return true;
    case WM_HSCROLL:
      OnHScroll(LOWORD(m.wParam));
      return true;
    case WM_SETCURSOR:
      // False leaves the choice of cursor to the default handling.
      if (!OnSetCursor(LOWORD(static_cast<uintptr_t>(m.lParam)))) return false;
      *result = 1;
      return true;
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(m.wParam), m.point);
      return true;
    case WM_RBUTTONDOWN:
      OnRButtonDown(static_cast<UINT>(m.wParam), m.point);
      return true;
    case WM_LBUTTONUP:
      OnLButtonUp(static_cast<UINT>(m.wParam), m.point);
      return true;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(m.wParam), m.point);
      return true;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(static_cast<UINT>(m.wParam), m.point);
      return true;
    case WM_MOUSEWHEEL:
      OnMouseWheel(GET_WHEEL_DELTA_WPARAM(m.wParam));
      return true;
    case WM_SETFOCUS:
      OnSetFocus();
      return true;
    case WM_KILLFOCUS:
      OnKillFocus();
      return true;
    case WM_TIMER:
      OnTimer(m.wParam);
      return true;
    case WM_SYSCOLORCHANGE_MSG:
      OnSysColorChange();
      return true;
    case WM_COMMAND:
      return OnCommand(LOWORD(m.wParam));
    default:
      return false;
  }
}

bool CCrystalTextView::PreTranslateMessage(Window& window, const Message& message) {
  // Limited to keyboard messages, and to the time between OnCreate and OnDestroy, when the
  // accelerator table is set.
  if (message.message >= WM_KEYDOWN && message.message <= 0x0109 && m_hAccelTable) {
    return TranslateAccelerator(&window, m_hAccelTable, message);
  }
  return false;
}

int CCrystalTextView::OnCreate() {
  m_hAccelTable = LoadAccelerators(IDR_TEXTVIEW_ACCEL);
  return 0;
}

void CCrystalTextView::OnDestroy() {
  m_hAccelTable = nullptr;
  if (m_bMouseSelecting) EndMouseSelection();
  // The caret goes with the window that made it.
  if (m_pWindow && GetCaretState().owner == m_pWindow) DestroyCaret();
  m_pRowBitmap.reset();
}

void CCrystalTextView::OnSysColorChange() {
  if (Window* w = GetWindow()) w->Invalidate();
}

// ---- Reading the text ----

// A buffer not yet loaded (no lines at all) reads like no buffer: one empty line.
bool CCrystalTextView::HasLines() const { return m_pTextBuffer && m_pTextBuffer->GetLineCount() > 0; }

int CCrystalTextView::GetLineCount() { return HasLines() ? m_pTextBuffer->GetLineCount() : 1; }

int CCrystalTextView::GetLineLength(int line) { return HasLines() ? m_pTextBuffer->GetLineLength(line) : 0; }

const char* CCrystalTextView::GetLineChars(int line) { return HasLines() ? m_pTextBuffer->GetLineChars(line) : ""; }

uint32_t CCrystalTextView::GetLineFlags(int line) { return HasLines() ? m_pTextBuffer->GetLineFlags(line) : 0; }

int CCrystalTextView::GetLineFromOffset(int offset) { return m_pTextBuffer ? m_pTextBuffer->LineFromOffset(offset) : -1; }

void CCrystalTextView::GetText(const CPoint& start, const CPoint& end, CString& text) {
  if (!HasLines()) {
    text = "";
    return;
  }
  // The buffer takes line before character, the reverse of CPoint's x and y. Lines are joined with
  // CR LF.
  m_pTextBuffer->GetTextRange(start.y, start.x, end.y, end.x, text, "\r\n");
}

bool CCrystalTextView::IsValidTextPos(const CPoint& pos) {
  // x may equal the line length: that is the position after the last character.
  return pos.y >= 0 && pos.y < GetLineCount() && pos.x >= 0 && pos.x <= GetLineLength(pos.y);
}

CPoint CCrystalTextView::ClampTextPos(CPoint pos) {
  // The line is clamped first because the limit for x depends on it. In a text of three lines
  // whose last has 4 characters, (9, 7) becomes (4, 2).
  pos.y = std::clamp(pos.y, 0, std::max(0, GetLineCount() - 1));
  pos.x = std::clamp(pos.x, 0, GetLineLength(pos.y));
  return pos;
}

// ---- State ----

void CCrystalTextView::ResetView() {
  m_nFirstCol = 0;
  // In the metrics and caches -1 means unknown, and the getters work the value out again on the
  // next request. The attached buffer, the font and the line number setting are kept.
  m_nRowHeight = -1;
  m_nCellWidth = -1;
  m_nNumberDigits = -1;
  m_nTabWidth = 4;
  m_nWidestLine = -1;
  m_nVisibleRows = -1;
  m_nVisibleCols = -1;
  m_nStickyColumn = -1;
  m_ptSelAnchor = m_ptCaret = m_ptSelFrom = m_ptSelTo = CPoint(0, 0);
  m_ptShownSelStart = m_ptShownSelEnd = CPoint(0, 0);
  m_pExpandedLen.reset();
  m_nExpandedLenCount = 0;
  m_bMouseSelecting = false;
  m_bBatchEdit = false;
  m_bHasLastFind = false;
  m_bShowSelUnfocused = false;
  m_bHasBookmarks = false;
  if (HasWindow()) UpdateCaret();
}

// ---- Metrics ----

void CCrystalTextView::MeasureCell(CDC* dc) {
  CDC own;
  CDC* use = dc ? dc : &own;
  // With no valid font of its own the view measures whatever a null selection gives. The previous
  // font is put back below, since dc may belong to the caller.
  CFont* previous = use->SelectObject(m_font.IsValid() ? &m_font : nullptr);
  const CSize extent = use->GetTextExtent("X", 1);
  // At least 1, because GetVisibleRows divides by it. The cell width has no such floor here, so
  // GetVisibleColumns applies its own.
  m_nRowHeight = std::max(1, static_cast<int>(extent.cy));
  m_nCellWidth = extent.cx;
  // Forces the next GetMarginWidth to count the digits again.
  m_nNumberDigits = -1;
  use->SelectObject(previous);
}

int CCrystalTextView::GetRowHeight(CDC* dc) {
  if (m_nRowHeight == -1) MeasureCell(dc);
  return m_nRowHeight;
}

int CCrystalTextView::GetCellWidth() {
  if (m_nCellWidth == -1) MeasureCell(nullptr);
  return m_nCellWidth;
}

bool CCrystalTextView::UpdateNumberDigits(int lineCount) {
  int count = lineCount < 0 ? GetLineCount() : lineCount;
  int digits = 1;
  // 64 bits wide because a count of a billion or more pushes the threshold to 10,000,000,000,
  // beyond an int. For 99 lines the loop stops at 100 with 2 digits; for 100 lines it gives 3.
  int64_t threshold = 10;
  while (count >= threshold) {
    threshold *= 10;
    ++digits;
  }
  // Two digits at least, so the margin does not change width when a short text grows from 9 to 10
  // lines.
  digits = std::max(digits, 2);
  const bool changed = digits != m_nNumberDigits;
  m_nNumberDigits = digits;
  return changed;
}

int CCrystalTextView::GetMarginWidth() {
  // Must come before the digit check: measuring the cell resets m_nNumberDigits to -1.
  const int cell = GetCellWidth();
  if (m_nNumberDigits < 0) UpdateNumberDigits(-1);
  // Room for the digits, one more cell and a half-cell gap. With 3 digits and a cell of 8 pixels
  // that is 8 * 4 + 4 = 36; without line numbers just the gap of 4 remains.
  if (m_bLineNumbers) return cell * (m_nNumberDigits + 1) + cell / 2;
  return cell / 2;
}

int CCrystalTextView::GetVisibleRows() {
  if (m_nVisibleRows != -1) return m_nVisibleRows;
  // Counts whole rows: 205 pixels at 20 a row give 10, and the cut-off row at the bottom is left
  // out.
  m_nVisibleRows = GetClientRect().Height() / GetRowHeight();
  return m_nVisibleRows;
}

int CCrystalTextView::GetVisibleColumns() {
  if (m_nVisibleCols != -1) return m_nVisibleCols;
  const int cell = std::max(1, GetCellWidth());
  m_nVisibleCols = (GetClientRect().Width() - GetMarginWidth()) / cell;
  return m_nVisibleCols;
}

int CCrystalTextView::GetLineDisplayLength(int line) {
  // The cache holds one entry per line, -1 until that line is first asked for. It is allocated on
  // first use and dropped by ResetView.
  if (!m_pExpandedLen) {
    const int count = GetLineCount();
    m_pExpandedLen.reset(new int[static_cast<size_t>(count)]);
    std::fill_n(m_pExpandedLen.get(), count, -1);
    m_nExpandedLenCount = count;
  }
  if (line >= 0 && line < m_nExpandedLenCount && m_pExpandedLen[line] >= 0) return m_pExpandedLen[line];
  const int length = GetLineLength(line);
  int columns = 0;
  if (length > 0) {
    const char* chars = GetLineChars(line);
    // A tab fills up to the next multiple of the tab width. With width 4, "ab", a tab and "c" give
    // 2, then 2 more to reach 4, then 5.
    for (int i = 0; i < length; ++i) columns += chars[i] == '\t' ? m_nTabWidth - columns % m_nTabWidth : 1;
  }
  if (line >= 0 && line < m_nExpandedLenCount) m_pExpandedLen[line] = columns;
  return columns;
}

int CCrystalTextView::GetWidestLine() {
  if (m_nWidestLine != -1) return m_nWidestLine;
  int widest = 0;
  const int count = GetLineCount();
  // The first call walks the whole text, filling the length cache on the way; later calls reuse
  // the result until UpdateView or ResetView clears it.
  for (int i = 0; i < count; ++i) widest = std::max(widest, GetLineDisplayLength(i));
  m_nWidestLine = widest;
  return widest;
}

// With 10 visible rows and top row 5, a text of 15 lines has nothing below and one of 16 has.
bool CCrystalTextView::HasLinesBelow() { return GetVisibleRows() + m_nTopRow < GetLineCount(); }

// ---- Buffer ----

CCrystalTextBuffer* CCrystalTextView::LocateTextBuffer() { return nullptr; }

void CCrystalTextView::AttachToBuffer(CCrystalTextBuffer* buffer) {
  // The old buffer is let go before the pointer changes, so this view is registered with one
  // buffer at a time.
  if (m_pTextBuffer) m_pTextBuffer->DetachView(this);
  m_pTextBuffer = buffer ? buffer : LocateTextBuffer();
  if (m_pTextBuffer) m_pTextBuffer->AttachView(this);
  // Positions and cached lengths belong to the previous text, so they are cleared before the
  // scroll bars are worked out from the new one.
  ResetView();
  if (HasWindow()) {
    UpdateVertScrollBar(false);
    UpdateHorzScrollBar(false);
  }
}

void CCrystalTextView::UpdateView(CTextBufferView*, CUpdateContext* context, uint32_t flags, int line) {
  Window* window = GetWindow();
  if (!window) return;
  // A reset throws away caches, caret and selection, so the line and context of the report no
  // longer matter.
  if (flags & UpdateReset) {
    ResetView();
    UpdateVertScrollBar(false);
    UpdateHorzScrollBar(false);
    return;
  }
  const int count = GetLineCount();
  if (flags & UpdateOneLine) {
    // A change within one line leaves the other cached lengths valid.
    if (m_pExpandedLen && line >= 0 && line < m_nExpandedLenCount) m_pExpandedLen[line] = -1;
  } else {
    if (line < 0) line = 0;
    if (m_pExpandedLen && m_nExpandedLenCount != count) {
      std::unique_ptr<int[]> grown(new int[static_cast<size_t>(count)]);
      std::fill_n(grown.get(), count, -1);
      std::copy_n(m_pExpandedLen.get(), std::min({line, m_nExpandedLenCount, count}), grown.get());
      m_pExpandedLen = std::move(grown);
      m_nExpandedLenCount = count;
      // The margin width follows the digits, so a change of them repaints everything.
      if (UpdateNumberDigits(count)) line = 0;
    }
    if (m_pExpandedLen) {
      // Lines from the change downward may have new content or a new index, so their lengths are
      // measured again on demand.
      for (int i = std::max(line, 0); i < m_nExpandedLenCount; ++i) m_pExpandedLen[i] = -1;
    }
  }
  const CRect client = GetClientRect();
  CRect dirty(0, (std::max(line, 0) - m_nTopRow) * GetRowHeight(), client.right, client.bottom);
  dirty.top = std::max(dirty.top, 0);
  window->Invalidate(&dirty);
  if (context) {
    // The context moves each stored position along with the edit, so caret and selection stay on
    // the same text even when another view made the change.
    context->AdjustPoint(m_ptCaret);
    context->AdjustPoint(m_ptSelFrom);
    context->AdjustPoint(m_ptSelTo);
    context->AdjustPoint(m_ptSelAnchor);
    // The range being dragged has to follow too, or a move within this view would afterwards take
    // away the wrong text once the insertion had shifted it.
    if (m_bDragSource) {
      context->AdjustPoint(m_ptDragFrom);
      context->AdjustPoint(m_ptDragTo);
    }
    // Otherwise the top row follows its line, so an edit above it does not make the shown text
    // jump.
    if (!context->bKeepTopRow) {
      CPoint top(0, m_nTopRow);
      context->AdjustPoint(top);
      m_nTopRow = top.y;
    }
    UpdateCaret();
  }
  if (flags & UpdateVertExtent) UpdateVertScrollBar(false);
  if (flags & UpdateHorzExtent) {
    // The widest line is searched for again on the next request. During a batch edit the bar is
    // left alone, which spares a walk over the text for each step.
    m_nWidestLine = -1;
    if (!m_bBatchEdit) UpdateHorzScrollBar(false);
  }
}

// ---- Font and margin ----

void CCrystalTextView::SetTextFont(const char* face, int height) {
  m_font.CreatePixelFont(face ? face : "", height < 2 ? 1 : height);
  // These all depend on the font, and the row bitmap was made for the old row size, so both are
  // remade on demand.
  m_nRowHeight = m_nCellWidth = m_nVisibleRows = m_nVisibleCols = -1;
  m_pRowBitmap.reset();
  if (Window* w = GetWindow()) {
    UpdateVertScrollBar(false);
    UpdateHorzScrollBar(false);
    UpdateCaret();
    w->Invalidate();
  }
}

void CCrystalTextView::SetLineNumbers(bool on) {
  if (m_bLineNumbers == on) return;
  m_bLineNumbers = on;
  if (Window* w = GetWindow()) {
    // Switching the numbers changes the margin width and so the room left for text columns.
    m_nVisibleCols = -1;
    w->Invalidate();
    UpdateHorzScrollBar(false);
  }
}

// ---- Line flags as state ----

void CCrystalTextView::CollectLineFlags(std::map<int, uint32_t>& flags) {
  const int count = m_pTextBuffer ? m_pTextBuffer->GetLineCount() : 0;
  for (int i = 0; i < count; ++i) {
    const uint32_t word = m_pTextBuffer->GetLineFlags(i);
    // Lines without flags are left out, so the map stays small and a missing line means no flags.
    if (word != 0) flags[i] = word;
  }
}

void CCrystalTextView::ApplyLineFlags(const std::map<int, uint32_t>& flags) {
  // Without a buffer the view first tries to get one through LocateTextBuffer, and gives up if
  // there is still none.
  if (!m_pTextBuffer) AttachToBuffer(nullptr);
  if (!m_pTextBuffer) return;
  // The saved words replace the present ones, so old flags are cleared first instead of mixing
  // with them.
  m_pTextBuffer->ClearFlagOnAllLines(0xFFFFFFFF);
  m_bHasBookmarks = false;
  const int count = m_pTextBuffer->GetLineCount();
  for (const auto& [line, word] : flags) {
    // Saved words of lines that no longer exist are dropped.
    if (line < 0 || line >= count) continue;
    m_pTextBuffer->ChangeLineFlags(line, word, true, false);
    // Bookmark bits begin at 0x00200000, so a word above 0x001FFFFF has at least one of them set,
    // whatever error or mark bits it also holds.
    if (word > 0x001FFFFF) m_bHasBookmarks = true;
  }
}
