/*
 * Keeps a text as one string of NUL-ended lines and records its changes so that groups of them can
 * be undone and redone. InsertText and DeleteText go through the raw forms, which edit the string,
 * move the line flags and tell the views, and then add an undo record. Undo and Redo replay
 * records through the same raw forms and so record nothing new. ReplaceChars keeps the line count,
 * the marks and the lookup cache in step with the string. The buffer has no line until
 * ResetToEmpty or InsertLine makes one, and LineStart throws for every index until then.
 */
#include "codeedit/text/CrystalTextBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "codeedit/text/TextBufferView.h"
#include "platform/base/StringTable.h"

namespace {

// Display names of the undo actions, by action code.
constexpr unsigned kActionTextIds[] = {3305, 3306, 3307, 3308, 3310, 3311, 3312, 3313, 3314, 3309, 3315};
TW_SHOWN_TEXT(3305);
TW_SHOWN_TEXT(3306);
TW_SHOWN_TEXT(3307);
TW_SHOWN_TEXT(3308);
TW_SHOWN_TEXT(3309);
TW_SHOWN_TEXT(3310);
TW_SHOWN_TEXT(3311);
TW_SHOWN_TEXT(3312);
TW_SHOWN_TEXT(3313);
TW_SHOWN_TEXT(3314);
TW_SHOWN_TEXT(3315);

// Counted in single records, not in groups.
constexpr uint32_t kUndoLimit = 1024;

// Opens a group for one recorded change unless the caller has one open, and closes it after.
class AutoGroup {
 public:
  AutoGroup(CCrystalTextBuffer& buffer, bool groupOpen, CTextBufferView* source)
      : m_buffer(buffer), m_source(source), m_opened(!groupOpen) {
    if (m_opened) m_buffer.OpenUndoGroup(false);
  }
  // Runs after the caller's RecordUndo, so the source view hears of the record just made. Inside a
  // group that the caller opened, the report waits for the caller's own CloseUndoGroup.
  ~AutoGroup() {
    if (m_opened) m_buffer.CloseUndoGroup(m_source);
  }

 private:
  CCrystalTextBuffer& m_buffer;
  CTextBufferView* m_source;
  bool m_opened;
};

}  // namespace

// Expects the state ReleaseAll leaves: the empty line is added after whatever lines exist, and the
// undo records themselves are not removed here. It also sets the undo limit, which is 0 before the
// first call.
bool CCrystalTextBuffer::ResetToEmpty(int lineBreakStyle) {
  InsertLine("", 0, -1);
  m_bReadOnly = false;
  m_bModified = false;
  m_nLineBreakStyle = lineBreakStyle;
  m_nUndoPos = 0;
  m_nCleanUndoPos = 0;
  m_bGroupOpen = false;
  m_bNextStartsGroup = false;
  m_nUndoLimit = kUndoLimit;
  NotifyViews(nullptr, nullptr, UpdateReset, -1);
  return true;
}

// Leaves no line at all and does not tell the views; a line has to be added, as ResetToEmpty does,
// before the text can be read again.
void CCrystalTextBuffer::ReleaseAll() {
  // Swapped out, so that the memory of a large text goes at once.
  std::string().swap(m_chars);
  std::vector<size_t>().swap(m_marks);
  m_lineCount = 0;
  m_cacheLine = 0;
  m_cacheStart = 0;
  m_flags.clear();
  m_undoRecords.clear();
}

size_t CCrystalTextBuffer::LineStart(int line) const {
  if (line < 0 || line >= m_lineCount) throw std::out_of_range("line index outside the text");
  // From the nearer of the line's mark and the last line looked up (reads go mostly forward).
  const int mark = line / kMarkSpacing;
  int at = mark * kMarkSpacing;
  size_t start = m_marks[static_cast<size_t>(mark)];
  if (m_cacheLine <= line && m_cacheLine > at) {
    at = m_cacheLine;
    start = m_cacheStart;
  }
  // Each step moves past one NUL to the start of the next line. Every line ends in a NUL, so for a
  // line inside the text the search always finds one.
  for (; at < line; ++at) start = static_cast<const char*>(std::memchr(m_chars.data() + start, '\0', m_chars.size() - start)) - m_chars.data() + 1;
  m_cacheLine = line;
  m_cacheStart = start;
  return start;
}

int CCrystalTextBuffer::GetLineLength(int line) const {
  const size_t start = LineStart(line);
  return static_cast<int>(std::strlen(m_chars.data() + start));
}

uint32_t CCrystalTextBuffer::GetLineFlags(int line) const {
  if (line < 0 || line >= m_lineCount) throw std::out_of_range("line index outside the text");
  const auto it = m_flags.find(line);
  return it == m_flags.end() ? 0 : it->second;
}

void CCrystalTextBuffer::ShiftFlags(int line, int delta) {
  if (delta == 0) return;
  std::map<int, uint32_t> moved;
  for (auto it = m_flags.upper_bound(line); it != m_flags.end(); it = m_flags.erase(it))
    if (delta > 0 || it->first > line - delta) moved.emplace(it->first + delta, it->second);
  m_flags.insert(moved.begin(), moved.end());
}

void CCrystalTextBuffer::ReplaceChars(int line, size_t first, size_t last, const std::string& chars) {
  // Checked before anything changes, so a text that would grow too long leaves the buffer as it
  // was. The limit keeps line numbers and character positions within int.
  if (m_chars.size() - (last - first) + chars.size() > static_cast<size_t>(INT32_MAX))
    throw std::length_error("the text is too long for the editor");
  const auto removedBreaks = std::count(m_chars.begin() + static_cast<std::ptrdiff_t>(first),
                                        m_chars.begin() + static_cast<std::ptrdiff_t>(last), '\0');
  const auto addedBreaks = std::count(chars.begin(), chars.end(), '\0');
  m_chars.replace(first, last - first, chars);
  m_lineCount += static_cast<int>(addedBreaks - removedBreaks);
  m_cacheLine = 0;
  m_cacheStart = 0;
  // The marks up to the line's own stay; the later ones move with the characters, or are found
  // again when lines came or went.
  const size_t kept = static_cast<size_t>(line / kMarkSpacing) + 1;
  if (addedBreaks == removedBreaks) {
    // No line changed its number, so every later mark moves by the difference in length. The new
    // length is added before the old one is taken off, which keeps the unsigned sum from going
    // below zero.
    for (size_t k = kept; k < m_marks.size(); ++k) m_marks[k] = m_marks[k] + chars.size() - (last - first);
    return;
  }
  m_marks.resize(std::min(kept, m_marks.size()));
  size_t start = m_marks.back();
  for (int at = static_cast<int>(m_marks.size() - 1) * kMarkSpacing + 1; at < m_lineCount; ++at) {
    start = static_cast<const char*>(std::memchr(m_chars.data() + start, '\0', m_chars.size() - start)) - m_chars.data() + 1;
    if (at % kMarkSpacing == 0) m_marks.push_back(start);
  }
  m_marks.shrink_to_fit();
}

// The pointer is only borrowed, so a view has to detach before it is destroyed. A view attached
// twice is told twice, and DetachView takes out one entry per call.
void CCrystalTextBuffer::AttachView(CTextBufferView* view) { m_views.push_back(view); }

void CCrystalTextBuffer::DetachView(CTextBufferView* view) {
  for (auto it = m_views.begin(); it != m_views.end(); ++it) {
    if (*it == view) {
      m_views.erase(it);
      return;
    }
  }
}

void CCrystalTextBuffer::NotifyViews(CTextBufferView* source, CUpdateContext* context, uint32_t flags,
                                     int line) {
  // The source view is told as well. No view may attach or detach during this loop, since that
  // would invalidate the iteration.
  for (CTextBufferView* view : m_views) view->UpdateView(source, context, flags, line);
}

bool CCrystalTextBuffer::ReplaceAllText(CTextBufferView* source, const CString& text) {
  ReleaseAll();
  // Also lifts the read-only state, which would otherwise make the insertion below fail.
  ResetToEmpty(0);
  int endLine = 0, endChar = 0;
  return InsertTextRaw(source, 0, 0, text, endLine, endChar, true);
}

void CCrystalTextBuffer::CheckPosition(int line, int pos) const {
  // The position just after the last character is valid, as text can be inserted there. A line
  // outside the text throws in GetLineLength.
  if (pos < 0 || pos > GetLineLength(line)) throw std::out_of_range("text position outside its line");
}

void CCrystalTextBuffer::CheckRange(int startLine, int startChar, int endLine, int endChar) const {
  CheckPosition(startLine, startChar);
  CheckPosition(endLine, endChar);
  if (endLine < startLine || (endLine == startLine && endChar < startChar))
    throw std::out_of_range("text range ends before it starts");
}

void CCrystalTextBuffer::GetTextRange(int startLine, int startChar, int endLine, int endChar, CString& out,
                                      const char* lineBreak) const {
  CheckRange(startLine, startChar, endLine, endChar);
  if (!lineBreak) lineBreak = "\r\n";
  const std::string breakText = lineBreak;
  const size_t first = LineStart(startLine) + static_cast<size_t>(startChar);
  const size_t last = LineStart(endLine) + static_cast<size_t>(endChar);
  std::string text;
  // Each break in the range takes one NUL in the buffer and becomes breakText, hence the extra
  // size less one per line.
  text.reserve(last - first + static_cast<size_t>(endLine - startLine) * (breakText.size() > 1 ? breakText.size() - 1 : 0));
  for (size_t at = first; at < last;) {
    const void* found = std::memchr(m_chars.data() + at, '\0', last - at);
    const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - m_chars.data()) : last;
    text.append(m_chars, at, end - at);
    if (end == last) break;
    text += breakText;
    at = end + 1;
  }
  out = CString(std::move(text));
}

void CCrystalTextBuffer::GetAllText(CString& out) const {
  const int last = GetLineCount() - 1;
  GetTextRange(0, 0, last, GetLineLength(last), out);
}

int CCrystalTextBuffer::LineFromOffset(int offset) const {
  // Style 0, the only one the editor uses, breaks lines with CR LF; any other with one character.
  const long long breakLength = m_nLineBreakStyle == 0 ? 2 : 1;
  long long remainder = offset;
  int line = -1;
  for (int i = 0; i < GetLineCount() && remainder >= 0; ++i) {
    remainder -= static_cast<long long>(GetLineLength(i)) + breakLength;
    line = i;
  }
  return remainder <= 0 ? line : -1;
}

bool CCrystalTextBuffer::InsertTextRaw(CTextBufferView* source, int line, int pos, const char* text,
                                       int& endLine, int& endChar, bool keepTopRow) {
  if (m_bReadOnly) return false;
  CheckPosition(line, pos);
  CInsertContext context;
  context.bKeepTopRow = keepTopRow;
  context.ptStart = CPoint(pos, line);

  // Copied first, the line breaks as NULs: the text may point into a line of this buffer. A CR,
  // or a CR LF pair, breaks the line; a LF on its own is an ordinary character.
  if (!text) text = "";
  std::string chars;
  chars.reserve(std::strlen(text));
  int breaks = 0;
  size_t lastBreak = 0;
  for (const char* c = text; *c; ++c) {
    if (*c != '\r') {
      chars += *c;
      continue;
    }
    chars += '\0';
    ++breaks;
    lastBreak = chars.size();
    if (c[1] == '\n') ++c;
  }
  const size_t at = LineStart(line) + static_cast<size_t>(pos);
  // The string and the flags are both brought up to date before the views are told, so a view that
  // reads the buffer in its update sees the new state.
  ReplaceChars(line, at, at, chars);
  ShiftFlags(line, breaks);
  endLine = line + breaks;
  endChar = breaks == 0 ? pos + static_cast<int>(chars.size()) : static_cast<int>(chars.size() - lastBreak);

  context.ptEnd = CPoint(endChar, endLine);
  if (endLine != line) {
    NotifyViews(source, &context, UpdateHorzExtent | UpdateVertExtent, line);
  } else {
    NotifyViews(source, &context, UpdateOneLine | UpdateHorzExtent, line);
  }
  if (!m_bModified) SetModified(true);
  return true;
}

bool CCrystalTextBuffer::DeleteTextRaw(CTextBufferView* source, int startLine, int startChar, int endLine,
                                       int endChar, bool keepTopRow) {
  if (m_bReadOnly) return false;
  CheckRange(startLine, startChar, endLine, endChar);
  CDeleteContext context;
  context.bKeepTopRow = keepTopRow;
  context.ptStart = CPoint(startChar, startLine);
  // Both positions refer to the text before the deletion; afterwards the end may no longer exist.
  context.ptEnd = CPoint(endChar, endLine);

  const size_t first = LineStart(startLine) + static_cast<size_t>(startChar);
  const size_t last = LineStart(endLine) + static_cast<size_t>(endChar);
  // The NULs inside the range go too, which joins the rest of endLine to startLine. The joined
  // line keeps the flag word of startLine.
  ReplaceChars(startLine, first, last, std::string());
  ShiftFlags(startLine, startLine - endLine);
  if (startLine != endLine)
    NotifyViews(source, &context, UpdateHorzExtent | UpdateVertExtent, startLine);
  else
    NotifyViews(source, &context, UpdateOneLine | UpdateHorzExtent, startLine);
  if (!m_bModified) SetModified(true);
  return true;
}

bool CCrystalTextBuffer::InsertText(CTextBufferView* source, int line, int pos, const char* text, int& endLine,
                                    int& endChar, int action) {
  const CString inserted = text;  // the text may point into a line that the insertion moves
  // A read-only buffer returns here, before a group is opened or a record made.
  if (!InsertTextRaw(source, line, pos, inserted, endLine, endChar, false)) return false;
  AutoGroup group(*this, m_bGroupOpen, source);
  // The end found by the insertion is stored with the record, so that Undo can delete exactly this
  // range.
  RecordUndo(true, CPoint(pos, line), CPoint(endChar, endLine), inserted, action, false);
  return true;
}

bool CCrystalTextBuffer::DeleteText(CTextBufferView* source, int startLine, int startChar, int endLine,
                                    int endChar, int action) {
  CString doomed;
  // Read before the deletion, while the text still exists. Breaks are stored as CR LF, which
  // InsertTextRaw turns back into single line breaks on undo.
  GetTextRange(startLine, startChar, endLine, endChar, doomed);
  if (!DeleteTextRaw(source, startLine, startChar, endLine, endChar, false)) return false;
  AutoGroup group(*this, m_bGroupOpen, source);
  RecordUndo(false, CPoint(startChar, startLine), CPoint(endChar, endLine), doomed, action, false);
  return true;
}

// Changes the characters only: no undo record, no modified mark and no notice to the views. A line
// outside the text throws even when text is null.
void CCrystalTextBuffer::AppendToLine(int line, const char* text, int length) {
  const size_t end = LineStart(line) + static_cast<size_t>(GetLineLength(line));
  if (!text) return;
  // The characters up to the first NUL: a NUL ends a line's characters.
  const size_t count = length < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(length));
  ReplaceChars(line, end, end, std::string(text, count));
}

// Like AppendToLine, it records nothing and tells no view. A CR in the text does not break the
// line here; it is stored as a character.
void CCrystalTextBuffer::InsertLine(const char* text, int length, int position) {
  if (position == -1) position = GetLineCount();
  if (position < 0 || position > GetLineCount()) throw std::out_of_range("line index outside the text");
  std::string chars;
  if (text) chars.assign(text, length < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(length)));
  chars += '\0';
  // ReplaceChars needs at least one mark to start from, so the first line is set up directly.
  if (m_lineCount == 0) {
    // The first line of an empty buffer.
    m_chars = chars;
    m_marks.assign(1, 0);
    m_lineCount = 1;
    return;
  }
  // Before line position, or after the last line: its characters and NUL where that line began
  // (after the last line's NUL).
  if (position < GetLineCount()) {
    const size_t at = LineStart(position);
    ReplaceChars(std::max(position - 1, 0), at, at, chars);
  } else {
    ReplaceChars(position - 1, m_chars.size(), m_chars.size(), chars);
  }
  // The words from the given position on move down by one, and the new line starts with no flags.
  ShiftFlags(position - 1, 1);
}

void CCrystalTextBuffer::OpenUndoGroup(bool mergeWithPrevious) {
  m_bGroupOpen = true;
  // Merging lets the next record join the group before it, which is possible only when there is a
  // record to join.
  m_bNextStartsGroup = m_nUndoPos == 0 || !mergeWithPrevious;
}

void CCrystalTextBuffer::CloseUndoGroup(CTextBufferView* source) {
  if (source && m_nUndoPos > 0) {
    m_bNextStartsGroup = true;
    // Copies: the view may change the text, and so the history, while it is told.
    const SUndoRecord& last = m_undoRecords.at(m_nUndoPos - 1);
    const int action = last.nAction;
    const CString text = last.text;
    // The group still counts as open during this call. A change that the view makes here through
    // InsertText or DeleteText therefore closes no group of its own and does not call back again,
    // and the first such record starts a new undo step.
    source->OnEditOperation(action, text);
  }
  m_bGroupOpen = false;
}

void CCrystalTextBuffer::DropOldestGroup() {
  size_t count = 1;
  while (count < m_undoRecords.size() && !(m_undoRecords[count].dwFlags & UndoGroupStart)) ++count;
  if (count > m_undoRecords.size()) count = m_undoRecords.size();
  // Whole groups go, so that Undo never replays only the later part of a step. With groups of 3
  // and 2 records, three are erased and position 5 becomes 2.
  m_undoRecords.erase(m_undoRecords.begin(), m_undoRecords.begin() + count);
  m_nUndoPos -= static_cast<int>(count);
  // The state the clean position named may have gone with the group.
  if (m_nCleanUndoPos >= 0) {
    m_nCleanUndoPos -= static_cast<int>(count);
    // With three records dropped, clean position 3 becomes 0 and can still be reached, while 2
    // would become -1 and is lost.
    if (m_nCleanUndoPos < 0) m_nCleanUndoPos = -1;
  }
}

void CCrystalTextBuffer::RecordUndo(bool insert, const CPoint& start, const CPoint& end, const char* text,
                                    int action, bool keepTopRow) {
  // A new change after an undo discards what could have been redone. A clean position among the
  // discarded records can no longer be reached.
  if (m_nUndoPos < static_cast<int>(m_undoRecords.size())) {
    m_undoRecords.resize(m_nUndoPos);
    if (m_nCleanUndoPos > m_nUndoPos) m_nCleanUndoPos = -1;
  }
  if (!m_undoRecords.empty() && static_cast<int>(m_undoRecords.size()) >= m_nUndoLimit) DropOldestGroup();

  SUndoRecord record;
  record.dwFlags = insert ? uint32_t{UndoInsert} : 0u;
  // The first record always starts a group, even when the group it was to join was dropped.
  if (m_bNextStartsGroup || m_undoRecords.empty()) {
    record.dwFlags |= UndoGroupStart;
    m_bNextStartsGroup = false;
  }
  record.bKeepTopRow = keepTopRow;
  record.ptStart = start;
  record.ptEnd = end;
  record.nAction = action;
  record.text = text;
  m_undoRecords.push_back(std::move(record));
  m_nUndoPos = static_cast<int>(m_undoRecords.size());
}

// Takes back one group, newest record first, because the positions in a record fit the text only
// as it stood right after that change. The caret ends at the place of the group's first change.
bool CCrystalTextBuffer::Undo(CPoint& caret) {
  if (m_bReadOnly || m_nUndoPos <= 0) return false;
  for (;;) {
    --m_nUndoPos;
    const SUndoRecord& record = m_undoRecords.at(m_nUndoPos);
    if (record.dwFlags & UndoInsert) {
      DeleteTextRaw(nullptr, record.ptStart.y, record.ptStart.x, record.ptEnd.y, record.ptEnd.x,
                    record.bKeepTopRow);
      caret = record.ptStart;
    } else {
      int endLine = 0, endChar = 0;
      InsertTextRaw(nullptr, record.ptStart.y, record.ptStart.x, record.text, endLine, endChar,
                    record.bKeepTopRow);
      // With the text back in place, the end position from before the deletion is valid again.
      caret = record.ptEnd;
    }
    // The first record always starts a group; the position never goes below it.
    if ((record.dwFlags & UndoGroupStart) || m_nUndoPos == 0) break;
  }
  UpdateModifiedAfterUndoMove();
  return true;
}

// Repeats one group, oldest record first, and stops in front of the next record that starts a
// group or at the end of the history.
bool CCrystalTextBuffer::Redo(CPoint& caret) {
  const int count = static_cast<int>(m_undoRecords.size());
  if (m_bReadOnly || m_nUndoPos >= count) return false;
  do {
    const SUndoRecord& record = m_undoRecords[m_nUndoPos];
    if (record.dwFlags & UndoInsert) {
      int endLine = 0, endChar = 0;
      InsertTextRaw(nullptr, record.ptStart.y, record.ptStart.x, record.text, endLine, endChar,
                    record.bKeepTopRow);
      caret = record.ptEnd;
    } else {
      DeleteTextRaw(nullptr, record.ptStart.y, record.ptStart.x, record.ptEnd.y, record.ptEnd.x,
                    record.bKeepTopRow);
      caret = record.ptStart;
    }
    ++m_nUndoPos;
  } while (m_nUndoPos < count && !(m_undoRecords[m_nUndoPos].dwFlags & UndoGroupStart));
  UpdateModifiedAfterUndoMove();
  return true;
}

void CCrystalTextBuffer::UpdateModifiedAfterUndoMove() {
  // The raw forms have just marked the text as modified; arriving at the clean position takes that
  // back. A clean position of -1 never matches, since the undo position is not negative.
  if (m_bModified && m_nCleanUndoPos == m_nUndoPos) SetModified(false);
  if (!m_bModified && m_nCleanUndoPos != m_nUndoPos) SetModified(true);
}

void CCrystalTextBuffer::DescribeUndo(CString& out) const {
  out.Empty();
  int i = m_nUndoPos - 1;
  // A step is named after its first record, whereas CloseUndoGroup reports the action of the last
  // one.
  if (i < 0 || i >= static_cast<int>(m_undoRecords.size())) return;
  while (i > 0 && !(m_undoRecords[i].dwFlags & UndoGroupStart)) --i;
  if (!DescribeAction(m_undoRecords[i].nAction, out)) out.Empty();
}

void CCrystalTextBuffer::DescribeRedo(CString& out) const {
  out.Empty();
  if (m_nUndoPos < 0 || m_nUndoPos >= static_cast<int>(m_undoRecords.size())) return;
  // Between groups the undo position points at the first record of the next group, so no search is
  // needed.
  if (!DescribeAction(m_undoRecords[m_nUndoPos].nAction, out)) out.Empty();
}

bool CCrystalTextBuffer::DescribeAction(int action, CString& out) const {
  // A code outside the table leaves out as it was. An empty string from the resources also counts
  // as no description.
  if (action < 0 || action >= static_cast<int>(std::size(kActionTextIds))) return false;
  out = LoadResString(kActionTextIds[action]);
  return !out.IsEmpty();
}

// Flag changes are not recorded for undo and do not mark the text as modified. When the word would
// stay the same, no view is told and, even with exclusive, no other line is touched.
void CCrystalTextBuffer::ChangeLineFlags(int line, uint32_t mask, bool set, bool exclusive) {
  if (line == -1) {
    line = FindLineWithFlag(mask);
    if (line == -1) return;
    exclusive = false;
  }
  const uint32_t old = GetLineFlags(line);
  const uint32_t word = set ? (old | mask) : (old & ~mask);
  if (word == old) return;
  if (set && exclusive) {
    // Only the first line holding the mask is cleared, which is enough as long as the flag is
    // always set with exclusive.
    const int holder = FindLineWithFlag(mask);
    if (holder != -1) {
      // A word that falls to 0 is erased, because the map holds only words other than 0.
      if ((m_flags[holder] &= ~mask) == 0) m_flags.erase(holder);
      NotifyViews(nullptr, nullptr, UpdateOneLine | UpdateLineFlags, holder);
    }
  }
  if (word == 0)
    m_flags.erase(line);
  else
    m_flags[line] = word;
  NotifyViews(nullptr, nullptr, UpdateOneLine | UpdateLineFlags, line);
}

void CCrystalTextBuffer::ClearFlagOnAllLines(uint32_t mask) {
  // Searches afresh each time, since ChangeLineFlags may erase the entry just found. Each pass
  // clears the mask from one line, so the loop ends.
  for (int line = FindLineWithFlag(mask); line != -1; line = FindLineWithFlag(mask)) ChangeLineFlags(line, mask, false, false);
}

int CCrystalTextBuffer::FindLineWithFlag(uint32_t mask) const {
  // The map is ordered by line, so the first match is the topmost line. A mask of 0 matches
  // nothing and gives -1.
  for (const auto& [line, word] : m_flags)
    if (word & mask) return line;
  return -1;
}

int CCrystalTextBuffer::FindNextBookmarkLine(int line) const {
  // The first bookmark after the line (from the line itself when it has none), else the first.
  const int from = IsBookmarked(line) ? line + 1 : line;
  for (auto it = m_flags.lower_bound(from); it != m_flags.end(); ++it)
    if (it->second > 0x1FFFFF) return it->first;
  for (const auto& [at, word] : m_flags)
    if (word > 0x1FFFFF) return at;
  return -1;
}

int CCrystalTextBuffer::FindPrevBookmarkLine(int line) const {
  const int from = IsBookmarked(line) ? line - 1 : line;
  for (auto it = m_flags.rbegin(); it != m_flags.rend(); ++it)
    if (it->first <= from && it->second > 0x1FFFFF) return it->first;
  for (auto it = m_flags.rbegin(); it != m_flags.rend(); ++it)
    if (it->second > 0x1FFFFF) return it->first;
  return -1;
}
