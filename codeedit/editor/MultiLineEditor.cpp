/*
 * A code editor view over its own text buffer that reports edits to its owner and paints text in
 * the colours of the owner's parser. Recolour fills either the compact colour table or the span
 * lists, and DrawSingleLine reads whichever is in use. Painting works in the editor's window or,
 * through DrawWithoutWindow, straight into a graphics object. The state saved on gaining focus is
 * handed to the owner together with the current one when focus leaves, except while one of the
 * editor's own dialogs is open.
 */
#include "codeedit/editor/MultiLineEditor.h"

#include <algorithm>

#include "codeedit/editor/MultiLineEditorParser.h"
#include "platform/ui/controls/DeviceContext.h"

namespace {
constexpr char kEditorFace[] = "Courier New";
}  // namespace

CMultiLineEditor::CMultiLineEditor(IMultiLineEditorOwner* owner) : m_pOwner(owner) { m_buffer.ResetToEmpty(0); }

CMultiLineEditor::~CMultiLineEditor() {
  // The window goes before the buffer it shows.
  DestroyWindow();
  // Detached first, so that the buffer keeps no pointer to a view that is going away.
  if (m_pTextBuffer) m_pTextBuffer->DetachView(this);
  m_pTextBuffer = nullptr;
  m_buffer.ReleaseAll();
}

// Converts ARGB to a COLORREF, whose red is in the low byte: 0xFF102030 becomes 0x00302010. An
// alpha of 0, or no owner, gives -1 for no colour.
COLORREF CMultiLineEditor::GetColor(int index) {
  const uint32_t argb = m_pOwner ? m_pOwner->GetEditorColour(index) : 0;
  if ((argb >> 24) == 0) return static_cast<COLORREF>(-1);
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

void CMultiLineEditor::DrawSingleLine(CDC* dc, CPoint& origin, const CRect& clip, int line, COLORREF lineBk,
                                      COLORREF lineText) {
  // The compact table wins whenever it has lines. A line that the colour data does not reach yet
  // is drawn by the base class.
  const bool compact = m_colours.GetLineCount() > 0;
  if (line < 0 || line >= (compact ? m_colours.GetLineCount() : static_cast<int>(m_lineSpans.size()))) {
    CCrystalTextView::DrawSingleLine(dc, origin, clip, line, lineBk, lineText);
    return;
  }
  // Characters no span covers stay blank: the row is cleared first. Each span starts at its own
  // column and is clipped to the line, so a stale or overlapping list never shifts the text or
  // reads past the line's end. The columns come from one walk along the line, restarted only
  // where a span starts before the walk's place.
  const int cell = GetCellWidth();
  const int rowHeight = GetRowHeight();
  const int lineLeft = origin.x;
  dc->FillSolidRect(CRect(std::max(clip.left, lineLeft), origin.y, clip.right, origin.y + rowHeight), dc->GetBkColor());
  const int length = GetLineLength(line);
  const char* chars = GetLineChars(line);
  int walked = 0, column = 0;  // chars[0 .. walked) take column columns
  auto drawSpan = [&](int spanFirst, int spanLast, uint32_t colour) {
    const int first = std::max(0, spanFirst);
    const int last = std::min(length - 1, spanLast);
    if (first > last) return;
    if (first < walked) walked = column = 0;
    // Continues from the column already reached, so spans in order cost one walk over the line in
    // total.
    column = AdvanceColumn(chars, walked, first, column);
    walked = first;
    origin.x = lineLeft + column * cell;
    if (origin.x >= clip.right) return;
    // A line colour other than -1 overrides the colours of the spans.
    if (lineText == static_cast<COLORREF>(-1)) dc->SetTextColor(colour);
    DrawCharsWithSelection(dc, origin, clip, chars, first, last - first + 1, CPoint(first, line), column);
    walked = last + 1;
  };
  if (compact) {
    // The runs of one colour are the spans; those past the line's end as it is now are skipped.
    int count = 0;
    const uint8_t* indices = m_colours.LineIndices(line, &count);
    count = std::min(count, length);
    for (int run = 0; run < count;) {
      int end = run + 1;
      while (end < count && indices[end] == indices[run]) ++end;
      drawSpan(run, end - 1, m_colours.Colour(indices[run]));
      run = end;
    }
  } else {
    for (const SColorSpan& span : m_lineSpans[static_cast<size_t>(line)].Spans()) drawSpan(span.nFirst, span.nLast, span.crColour);
  }
  // Leaves the origin at the end of the line's text even if the last spans were clipped away or
  // missing.
  origin.x = lineLeft + AdvanceColumn(chars, walked, length, column) * cell;
}

bool CMultiLineEditor::HasLinesBelow() {
  // Without a window the answer is the one stored by the last DrawWithoutWindow.
  if (!GetWindow()) return m_bHasLinesBelowCache;
  return CCrystalTextView::HasLinesBelow();
}

// The buffer calls this from CloseUndoGroup when this view was the source of the edit.
void CMultiLineEditor::OnEditOperation(int action, const char* text) {
  CCrystalEditView::OnEditOperation(action, text);
  if (m_pOwner) m_pOwner->OnEditorTextChanged();
  if (action == ActionDelete) InvalidateRows(m_nTopRow, -1);
}

void CMultiLineEditor::OnEditPaste() {
  CCrystalEditView::OnEditPaste();
  if (m_pOwner) m_pOwner->OnEditorTextChanged();
  InvalidateRows(m_nTopRow, -1);
}

void CMultiLineEditor::OnEditCut() {
  CCrystalEditView::OnEditCut();
  if (m_pOwner) m_pOwner->OnEditorTextChanged();
  InvalidateRows(m_nTopRow, -1);
}

void CMultiLineEditor::OnEditUndo() {
  CCrystalEditView::OnEditUndo();
  // The buffer's Undo closes no group and so does not lead to OnEditOperation; the owner has to be
  // told here. The same goes for Redo.
  if (m_pOwner) m_pOwner->OnEditorTextChanged();
  InvalidateRows(m_nTopRow, -1);
}

void CMultiLineEditor::OnEditRedo() {
  CCrystalEditView::OnEditRedo();
  if (m_pOwner) m_pOwner->OnEditorTextChanged();
  InvalidateRows(m_nTopRow, -1);
}

void CMultiLineEditor::OnSetFocus() {
  CCrystalEditView::OnSetFocus();
  // Back from one of its own dialogs the edit goes on: the state before it stays.
  if (m_bFocusWithOwnDialog) {
    m_bFocusWithOwnDialog = false;
    return;
  }
  SaveState(m_focusState);
}

void CMultiLineEditor::OnKillFocus() {
  CCrystalEditView::OnKillFocus();
  // Losing focus to the editor's own dialog does not end the edit. The flag set here makes the
  // next OnSetFocus keep the earlier state.
  if (m_bModalDialogOpen) {
    m_bFocusWithOwnDialog = true;
    return;
  }
  if (!m_pOwner) return;
  CMultiLineStateData now;
  SaveState(now);
  // The owner may destroy this editor's window here: nothing of the window is touched after.
  m_pOwner->OnEditorClosed(&m_focusState, &now);
}

int CMultiLineEditor::OnCreate() {
  if (CCrystalEditView::OnCreate() == -1) return -1;
  const float h = m_pOwner ? m_pOwner->GetFontHeight() : 16.0f;
  SetTextFont(kEditorFace, static_cast<int>(h + 0.5f));
  const CRect client = GetClientRect();
  // Line numbers need room: at a font height of 16 the client area must be wider than 320 and
  // higher than 16 pixels.
  SetLineNumbers(client.Width() > static_cast<int>(h * 20) && client.Height() > static_cast<int>(h));
  return 0;
}

// Does nothing while a window exists. The font height is twice the scale, so a scale of 8 gives
// 16, and line numbers again need more than 320 by 16.
void CMultiLineEditor::DrawWithoutWindow(Gdiplus::Graphics& graphics, const CRect& rect, float scale) {
  if (GetWindow()) return;
  if (!m_pTextBuffer) AttachToBuffer(nullptr);
  const Gdiplus::GraphicsState saved = graphics.Save();
  graphics.IntersectClip(Gdiplus::RectF(static_cast<float>(rect.left), static_cast<float>(rect.top),
                                        static_cast<float>(rect.Width()), static_cast<float>(rect.Height())));
  SetLineNumbers(static_cast<float>(rect.Width()) > scale * 40.0f && static_cast<float>(rect.Height()) > scale * 2.0f);
  const int height = static_cast<int>(scale * 2.0f + 0.5f);
  if (height != m_nNoWindowFontHeight) {
    SetTextFont(kEditorFace, height);
    m_nNoWindowFontHeight = height;
  }
  m_rcNoWindow = rect;
  // The row and column counts are reset before and after painting, so that counts for one
  // rectangle are not used for another.
  m_nVisibleRows = m_nVisibleCols = -1;
  {
    CDC dc(&graphics);
    PaintRows(&dc, rect.left, rect.top, rect.right, rect.bottom, true);
  }
  // Stored before the rectangle and the counts are reset below, as HasLinesBelow relies on it
  // later.
  m_bHasLinesBelowCache = GetVisibleRows() + m_nTopRow < GetLineCount();
  m_rcNoWindow = CRect();
  m_nVisibleRows = m_nVisibleCols = -1;
  graphics.Restore(saved);
}

// Replacing the text this way also drops the undo history.
bool CMultiLineEditor::SetText(const CString& text) { return m_buffer.ReplaceAllText(this, text); }

void CMultiLineEditor::GetText(CString& out) { m_buffer.GetAllText(out); }

void CMultiLineEditor::RestoreState(const CMultiLineStateData& state) {
  // The text comes first: replacing it creates new lines, which would lose flags applied earlier.
  SetText(state.text);
  std::map<int, uint32_t> flags;
  for (const auto& [line, word] : state.lineFlags) flags[line] = static_cast<uint32_t>(word);
  ApplyLineFlags(flags);
  ScrollToLine(state.topLine, false, true);
}

void CMultiLineEditor::SaveState(CMultiLineStateData& state) {
  GetText(state.text);
  std::map<int, uint32_t> flags;
  if (!m_pTextBuffer) AttachToBuffer(nullptr);
  CollectLineFlags(flags);
  state.lineFlags.clear();
  for (const auto& [line, word] : flags) state.lineFlags[line] = static_cast<int32_t>(word);
  state.topLine = m_nTopRow;
}

// If the parser cannot fill the compact table, the table is emptied before Parse runs; a leftover
// line in it would make DrawSingleLine ignore the spans.
void CMultiLineEditor::Recolour() {
  if (!m_pTextBuffer || !m_pOwner) return;
  CMultiLineEditorParser* parser = m_pOwner->GetParser();
  if (!parser) return;
  if (parser->ParseColours(this, &m_colours)) {
    // Swapping with an empty vector also gives back the memory, which clear would keep.
    std::vector<CColorSpanList>().swap(m_lineSpans);
    return;
  }
  m_colours.Clear();
  parser->Parse(this, &m_lineSpans);
}

void CMultiLineEditor::ClearColours() {
  m_colours.Clear();
  std::vector<CColorSpanList>().swap(m_lineSpans);
}

// Returns the colours as span lists in either case, converting the compact table line by line when
// it is in use.
std::vector<CColorSpanList> CMultiLineEditor::GetLineSpans() const {
  if (m_colours.GetLineCount() == 0) return m_lineSpans;
  std::vector<CColorSpanList> lines;
  for (int line = 0; line < m_colours.GetLineCount(); ++line) lines.push_back(m_colours.LineSpans(line));
  return lines;
}
