/*
 * Keeps a text as a list of lines and edits it for the attached views. InsertTextRaw and
 * DeleteTextRaw change the lines and notify the views; InsertText and DeleteText call them and
 * then record the change, and Undo and Redo replay the records through the raw methods. m_nUndoPos
 * splits the history: records below it are applied, records from it on can be redone.
 * UndoGroupStart marks the record where an undo step begins. After ReleaseAll there are no lines,
 * so ResetToEmpty has to run before the text is used again.
 */
#include "codeedit/CrystalTextBuffer.h"

#include <cstring>
#include <iterator>
#include <stdexcept>

#include "codeedit/TextBufferView.h"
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

// Counts single records, not undo steps; a step of several edits uses up several.
constexpr uint32_t kUndoLimit = 1024;

// Opens a group for one recorded change unless the caller has one open, and closes it after.
class AutoGroup {
 public:
  // If the caller already has a group open, neither end of this object does anything: the record
  // joins the caller's group, and the source hears of it when the caller closes that group.
  AutoGroup(CCrystalTextBuffer& buffer, bool groupOpen, CTextBufferView* source)
      : m_buffer(buffer), m_source(source), m_opened(!groupOpen) {
    if (m_opened) m_buffer.OpenUndoGroup(false);
  }
  ~AutoGroup() {
    if (m_opened) m_buffer.CloseUndoGroup(m_source);
  }

 private:
  CCrystalTextBuffer& m_buffer;
  CTextBufferView* m_source;
  bool m_opened;
};

}  // namespace

// Adds the one empty line that even an empty text has. It does not remove existing lines or
// records, so a buffer already in use needs ReleaseAll first.
bool CCrystalTextBuffer::ResetToEmpty(int lineBreakStyle) {
  m_lines.push_back(SLineInfo());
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

// Leaves the undo positions as they were; ResetToEmpty sets them back to 0 to match the emptied
// history.
void CCrystalTextBuffer::ReleaseAll() {
  m_lines.clear();
  m_undoRecords.clear();
}

void CCrystalTextBuffer::AttachView(CTextBufferView* view) { m_views.push_back(view); }

// A view that is not in the list is ignored. The return right after the erase matters, because the
// iterator is no longer valid for the loop.
void CCrystalTextBuffer::DetachView(CTextBufferView* view) {
  for (auto it = m_views.begin(); it != m_views.end(); ++it) {
    if (*it == view) {
      m_views.erase(it);
      return;
    }
  }
}

// Walks the live list, so a view must not attach or detach from inside UpdateView.
void CCrystalTextBuffer::NotifyViews(CTextBufferView* source, CUpdateContext* context, uint32_t flags,
                                     int line) {
  for (CTextBufferView* view : m_views) view->UpdateView(source, context, flags, line);
}

// The new text goes in through the raw insertion, so the replacement cannot be undone and the
// earlier history is gone.
bool CCrystalTextBuffer::ReplaceAllText(CTextBufferView* source, const CString& text) {
  ReleaseAll();
  ResetToEmpty(0);
  int endLine = 0, endChar = 0;
  return InsertTextRaw(source, 0, 0, text, endLine, endChar, true);
}

// A position equal to the line length is valid: it is the place after the last character.
void CCrystalTextBuffer::CheckPosition(int line, int pos) const {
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
  std::string text;
  if (startLine == endLine) {
    text.assign(m_lines[startLine].text, startChar, endChar - startChar);
  } else {
    text.assign(m_lines[startLine].text, startChar);
    for (int line = startLine + 1; line < endLine; ++line) {
      text += lineBreak;
      text += m_lines[line].text;
    }
    text += lineBreak;
    text.append(m_lines[endLine].text, 0, endChar);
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
    remainder -= static_cast<long long>(m_lines[i].text.size()) + breakLength;
    line = i;
  }
  // A remainder above 0 means that the offset lies beyond the whole text. A negative offset never
  // enters the loop and also gives -1.
  return remainder <= 0 ? line : -1;
}

bool CCrystalTextBuffer::InsertTextRaw(CTextBufferView* source, int line, int pos, const char* text,
                                       int& endLine, int& endChar, bool keepTopRow) {
  if (m_bReadOnly) return false;
  CheckPosition(line, pos);
  CInsertContext context;
  context.bKeepTopRow = keepTopRow;
  context.ptStart = CPoint(pos, line);

  // Copied first: the text may point into a line of this buffer.
  const std::string input = text ? text : "";
  // The rest of the line is cut off here and joined again behind the last inserted piece, which
  // may be on another line.
  std::string tail = m_lines[line].text.substr(pos);
  m_lines[line].text.resize(pos);

  // A CR, or a CR LF pair, breaks the line; a LF on its own is an ordinary character.
  int current = line;
  const char* run = input.c_str();
  for (;;) {
    const char* cr = run;
    while (*cr && *cr != '\r') ++cr;
    m_lines[current].text.append(run, cr - run);
    if (!*cr) break;
    // Looking at cr[1] stays inside the string: after a final CR it reads the terminating zero.
    run = cr[1] == '\n' ? cr + 2 : cr + 1;
    ++current;
    // The lines below move down together with their flags; the line being split keeps its own
    // flags, and the new line starts with default ones.
    m_lines.insert(m_lines.begin() + current, SLineInfo());
  }
  // Taken before the tail is joined on, otherwise endChar would point behind the old text instead
  // of behind the inserted text.
  endLine = current;
  endChar = static_cast<int>(m_lines[current].text.size());
  m_lines[current].text += tail;

  context.ptEnd = CPoint(endChar, endLine);
  // A changed number of lines affects the vertical extent as well; an insertion within one line
  // needs just that line updated.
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
  context.ptEnd = CPoint(endChar, endLine);

  if (startLine != endLine) {
    // Copied before the erase, which removes the end line along with the lines between. The start
    // line survives with its flags; the flags of the erased lines are lost.
    std::string tail = m_lines[endLine].text.substr(endChar);
    m_lines.erase(m_lines.begin() + startLine + 1, m_lines.begin() + endLine + 1);
    m_lines[startLine].text.resize(startChar);
    m_lines[startLine].text += tail;
    NotifyViews(source, &context, UpdateHorzExtent | UpdateVertExtent, startLine);
  } else {
    m_lines[startLine].text.erase(startChar, endChar - startChar);
    NotifyViews(source, &context, UpdateOneLine | UpdateHorzExtent, startLine);
  }
  if (!m_bModified) SetModified(true);
  return true;
}

// The views are notified by the raw insertion before the record exists. OnEditOperation reaches
// the source later, when the group closes. A read-only buffer records nothing.
bool CCrystalTextBuffer::InsertText(CTextBufferView* source, int line, int pos, const char* text, int& endLine,
                                    int& endChar, int action) {
  const CString inserted = text;  // the text may point into a line that the insertion moves
  if (!InsertTextRaw(source, line, pos, inserted, endLine, endChar, false)) return false;
  AutoGroup group(*this, m_bGroupOpen, source);
  RecordUndo(true, CPoint(pos, line), CPoint(endChar, endLine), inserted, action, false);
  return true;
}

bool CCrystalTextBuffer::DeleteText(CTextBufferView* source, int startLine, int startChar, int endLine,
                                    int endChar, int action) {
  CString doomed;
  // Fetched before the deletion, since undo needs the removed text to put it back. An invalid
  // range throws here, before anything has changed.
  GetTextRange(startLine, startChar, endLine, endChar, doomed);
  if (!DeleteTextRaw(source, startLine, startChar, endLine, endChar, false)) return false;
  AutoGroup group(*this, m_bGroupOpen, source);
  RecordUndo(false, CPoint(startChar, startLine), CPoint(endChar, endLine), doomed, action, false);
  return true;
}

// Changes the line without telling the views or recording undo. A negative length means that the
// text ends at its terminating zero.
void CCrystalTextBuffer::AppendToLine(int line, const char* text, int length) {
  SLineInfo& info = m_lines.at(Index(line));
  if (!text) return;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  info.text.append(text, length);
}

// Position -1 appends, and a position equal to the line count does the same. Like AppendToLine,
// this neither notifies the views nor records undo.
void CCrystalTextBuffer::InsertLine(const char* text, int length, int position) {
  SLineInfo info;
  if (text) info.text.assign(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
  if (position == -1) {
    m_lines.push_back(std::move(info));
    return;
  }
  if (position < 0 || position > GetLineCount()) throw std::out_of_range("line index outside the text");
  m_lines.insert(m_lines.begin() + position, std::move(info));
}

// With mergeWithPrevious the next record carries no group start, so it becomes part of the step
// before it. With nothing left to undo there is no such step, and a new one begins.
void CCrystalTextBuffer::OpenUndoGroup(bool mergeWithPrevious) {
  m_bGroupOpen = true;
  m_bNextStartsGroup = m_nUndoPos == 0 || !mergeWithPrevious;
}

void CCrystalTextBuffer::CloseUndoGroup(CTextBufferView* source) {
  if (source && m_nUndoPos > 0) {
    // The group still counts as open while the source is told. A recorded change it makes in the
    // callback therefore opens no group and causes no nested callback, but this flag makes it
    // start a new undo step.
    m_bNextStartsGroup = true;
    // Copies: the view may change the text, and so the history, while it is told.
    const SUndoRecord& last = m_undoRecords.at(m_nUndoPos - 1);
    const int action = last.nAction;
    const CString text = last.text;
    source->OnEditOperation(action, text);
  }
  m_bGroupOpen = false;
}

// Whole groups go, because a remainder without its start could be undone only in part. The count
// begins at 1 since record 0 is itself a group start.
void CCrystalTextBuffer::DropOldestGroup() {
  size_t count = 1;
  while (count < m_undoRecords.size() && !(m_undoRecords[count].dwFlags & UndoGroupStart)) ++count;
  // Only an empty history gets here with a count that is too large.
  if (count > m_undoRecords.size()) count = m_undoRecords.size();
  m_undoRecords.erase(m_undoRecords.begin(), m_undoRecords.begin() + count);
  m_nUndoPos -= static_cast<int>(count);
  // The state the clean position named may have gone with the group.
  if (m_nCleanUndoPos >= 0) {
    // Positions shift with the records. If 3 records go, a clean position of 5 becomes 2, while
    // one of 2 lay inside the dropped group and becomes -1, which no undo position can equal.
    m_nCleanUndoPos -= static_cast<int>(count);
    if (m_nCleanUndoPos < 0) m_nCleanUndoPos = -1;
  }
}

void CCrystalTextBuffer::RecordUndo(bool insert, const CPoint& start, const CPoint& end, const char* text,
                                    int action, bool keepTopRow) {
  // A new edit after an undo discards the records that could be redone. With 5 records, position 3
  // and clean position 4, the last two are cut and the clean state can no longer be reached.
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

// Takes back one whole step, from its last record to its first, because each record's positions
// hold just for the text as it was right after that edit. The raw methods are used so that undoing
// adds no records.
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
      caret = record.ptEnd;
    }
    // The first record always starts a group; the position never goes below it.
    if ((record.dwFlags & UndoGroupStart) || m_nUndoPos == 0) break;
  }
  UpdateModifiedAfterUndoMove();
  return true;
}

// Replays a step in its original order and stops in front of the next group start, or at the end
// of the history.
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

// The raw edits have already set the modified flag, so coming back to the clean position has to
// clear it again.
void CCrystalTextBuffer::UpdateModifiedAfterUndoMove() {
  if (m_bModified && m_nCleanUndoPos == m_nUndoPos) SetModified(false);
  if (!m_bModified && m_nCleanUndoPos != m_nUndoPos) SetModified(true);
}

// A step is named after its first record, so the search goes back from the last applied record to
// the group start.
void CCrystalTextBuffer::DescribeUndo(CString& out) const {
  out.Empty();
  int i = m_nUndoPos - 1;
  if (i < 0 || i >= static_cast<int>(m_undoRecords.size())) return;
  while (i > 0 && !(m_undoRecords[i].dwFlags & UndoGroupStart)) --i;
  if (!DescribeAction(m_undoRecords[i].nAction, out)) out.Empty();
}

void CCrystalTextBuffer::DescribeRedo(CString& out) const {
  out.Empty();
  if (m_nUndoPos < 0 || m_nUndoPos >= static_cast<int>(m_undoRecords.size())) return;
  // No search is needed here: Undo and Redo stop at group boundaries, so the record at m_nUndoPos
  // is the first of its step.
  if (!DescribeAction(m_undoRecords[m_nUndoPos].nAction, out)) out.Empty();
}

bool CCrystalTextBuffer::DescribeAction(int action, CString& out) const {
  if (action < 0 || action >= static_cast<int>(std::size(kActionTextIds))) return false;
  // The ids are not in the order of the codes: code 4 gives 3310 and code 9 gives 3309, so the
  // table cannot be replaced by an addition.
  out = LoadResString(kActionTextIds[action]);
  return !out.IsEmpty();
}

// Line -1 stands for the first line that has the flag now, and nothing happens if there is none.
// With exclusive, setting the flag first takes it away from the line that holds it, and both lines
// are reported to the views.
void CCrystalTextBuffer::ChangeLineFlags(int line, uint32_t mask, bool set, bool exclusive) {
  if (line == -1) {
    line = FindLineWithFlag(mask);
    if (line == -1) return;
    exclusive = false;
  }
  SLineInfo& info = m_lines.at(Index(line));
  const uint32_t word = set ? (info.dwFlags | mask) : (info.dwFlags & ~mask);
  // An unchanged word returns early, so the views are not told and no other line loses the flag.
  if (word == info.dwFlags) return;
  if (set && exclusive) {
    const int holder = FindLineWithFlag(mask);
    if (holder != -1) {
      m_lines[holder].dwFlags &= ~mask;
      NotifyViews(nullptr, nullptr, UpdateOneLine | UpdateLineFlags, holder);
    }
  }
  m_lines[line].dwFlags = word;
  NotifyViews(nullptr, nullptr, UpdateOneLine | UpdateLineFlags, line);
}

void CCrystalTextBuffer::ClearFlagOnAllLines(uint32_t mask) {
  for (int line = 0; line < GetLineCount(); ++line) {
    // Goes through ChangeLineFlags so that the views hear of each line that changes.
    if (m_lines[line].dwFlags & mask) ChangeLineFlags(line, mask, false, false);
  }
}

int CCrystalTextBuffer::FindLineWithFlag(uint32_t mask) const {
  for (int line = 0; line < GetLineCount(); ++line) {
    if (m_lines[line].dwFlags & mask) return line;
  }
  return -1;
}

int CCrystalTextBuffer::FindNextBookmarkLine(int line) const {
  const int count = GetLineCount();
  for (int i = IsBookmarked(line) ? line + 1 : line; i < count; ++i) {
    if (IsBookmarked(i)) return i;
  }
  for (int i = 0; i < count; ++i) {
    if (IsBookmarked(i)) return i;
  }
  return -1;
}

int CCrystalTextBuffer::FindPrevBookmarkLine(int line) const {
  for (int i = IsBookmarked(line) ? line - 1 : line; i >= 0; --i) {
    if (IsBookmarked(i)) return i;
  }
  for (int i = GetLineCount() - 1; i >= 0; --i) {
    if (IsBookmarked(i)) return i;
  }
  return -1;
}
