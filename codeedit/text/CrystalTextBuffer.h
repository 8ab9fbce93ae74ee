#pragma once
// The text of one code editor: its lines, the grouped undo history of every change, and the views
// that show it. Every change goes through here; each attached view is told what changed. Positions
// are (character, line) pairs counted from 0; end positions are exclusive. A line or character
// index outside the text throws std::out_of_range.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "codeedit/text/UpdateContext.h"
#include "platform/base/Geometry.h"
#include "platform/mfc/CString.h"

class CTextBufferView;

// The user action that caused a change; undo and redo describe a group by its action.
enum EditAction {
  ActionUnknown = 0,
  ActionPaste = 1,
  ActionDeleteSelection = 2,
  ActionCut = 3,
  ActionTyping = 4,
  ActionBackspace = 5,
  ActionIndent = 6,
  ActionDragDrop = 7,
  ActionReplace = 8,
  ActionDelete = 9,
  ActionAutoIndent = 10,
};

class CCrystalTextBuffer {
 public:
  using CInsertContext = ::CInsertContext;
  using CDeleteContext = ::CDeleteContext;

  // Each line has a flag word. Any bit from 21 up marks a bookmark; the other bits belong to the
  // views.
  enum : uint32_t { UndoInsert = 0x0001, UndoGroupStart = 0x0100 };
  // One recorded change: an insertion (UndoInsert) or a deletion of text between two positions.
  struct SUndoRecord {
    uint32_t dwFlags = 0;
    bool bKeepTopRow = false;
    CPoint ptStart;
    CPoint ptEnd;
    int nAction = ActionUnknown;
    CString text;
  };

  CCrystalTextBuffer() = default;
  virtual ~CCrystalTextBuffer() = default;
  CCrystalTextBuffer(const CCrystalTextBuffer&) = delete;
  CCrystalTextBuffer& operator=(const CCrystalTextBuffer&) = delete;

  // Life cycle and views.
  bool ResetToEmpty(int lineBreakStyle = 0);
  void ReleaseAll();
  void AttachView(CTextBufferView* view);
  void DetachView(CTextBufferView* view);
  void NotifyViews(CTextBufferView* source, CUpdateContext* context, uint32_t flags, int line);
  // Replaces the whole text without an undo record; the history is gone.
  bool ReplaceAllText(CTextBufferView* source, const CString& text);

  // Reading.
  int GetLineCount() const { return m_lineCount; }
  int GetLineLength(int line) const;
  // The line's characters, followed by a NUL; valid until the text changes.
  const char* GetLineChars(int line) const { return m_chars.data() + LineStart(line); }
  uint32_t GetLineFlags(int line) const;
  void GetTextRange(int startLine, int startChar, int endLine, int endChar, CString& out,
                    const char* lineBreak = nullptr) const;
  void GetAllText(CString& out) const;
  // The line holding a character offset of the whole text, each line followed by its break;
  // -1 for an offset before the text or past its end.
  int LineFromOffset(int offset) const;

  // Changing text. The raw forms record nothing; the others record the change for undo.
  bool InsertTextRaw(CTextBufferView* source, int line, int pos, const char* text, int& endLine,
                     int& endChar, bool keepTopRow);
  bool DeleteTextRaw(CTextBufferView* source, int startLine, int startChar, int endLine, int endChar,
                     bool keepTopRow);
  bool InsertText(CTextBufferView* source, int line, int pos, const char* text, int& endLine,
                  int& endChar, int action);
  bool DeleteText(CTextBufferView* source, int startLine, int startChar, int endLine, int endChar,
                  int action);
  void AppendToLine(int line, const char* text, int length = -1);
  void InsertLine(const char* text, int length = -1, int position = -1);

  // Undo.
  void OpenUndoGroup(bool mergeWithPrevious);
  void CloseUndoGroup(CTextBufferView* source);
  void RecordUndo(bool insert, const CPoint& start, const CPoint& end, const char* text, int action,
                  bool keepTopRow);
  bool CanUndo() const { return m_nUndoPos > 0; }
  bool CanRedo() const { return m_nUndoPos < static_cast<int>(m_undoRecords.size()); }
  bool Undo(CPoint& caret);
  bool Redo(CPoint& caret);
  void DescribeUndo(CString& out) const;
  void DescribeRedo(CString& out) const;
  virtual bool DescribeAction(int action, CString& out) const;
  virtual void SetModified(bool modified) { m_bModified = modified; }
  bool IsModified() const { return m_bModified; }
  int GetUndoPosition() const { return m_nUndoPos; }
  const std::vector<SUndoRecord>& UndoRecords() const { return m_undoRecords; }

  // Line flags. A line of -1 means the first line with any bit of the mask.
  void ChangeLineFlags(int line, uint32_t mask, bool set, bool exclusive);
  void ClearFlagOnAllLines(uint32_t mask);
  int FindLineWithFlag(uint32_t mask) const;
  int FindNextBookmarkLine(int line) const;
  int FindPrevBookmarkLine(int line) const;

  bool IsReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }

 private:
  static size_t Index(int i) { return i < 0 ? SIZE_MAX : static_cast<size_t>(i); }
  bool IsBookmarked(int line) const { return GetLineFlags(line) > 0x1FFFFF; }
  // Where the line begins in m_chars; throws std::out_of_range for a line outside the text.
  size_t LineStart(int line) const;
  // Replaces m_chars[first, last), which begins in line, by chars (line breaks as NULs), and
  // keeps the line count and marks right; the flag words are the caller's.
  void ReplaceChars(int line, size_t first, size_t last, const std::string& chars);
  // Moves the flag words of the lines after line by delta lines; those of lines that a negative
  // delta removes (line + 1 .. line - delta) go.
  void ShiftFlags(int line, int delta);
  // Throws unless (pos, line) lies inside the text.
  void CheckPosition(int line, int pos) const;
  // Both ends inside the text, the end not before the start.
  void CheckRange(int startLine, int startChar, int endLine, int endChar) const;
  void DropOldestGroup();
  void UpdateModifiedAfterUndoMove();

  bool m_bReadOnly = false;
  bool m_bModified = false;
  int m_nLineBreakStyle = 0;
  int m_nUndoLimit = 0;
  // The text: every line's characters followed by a NUL, one line after the other (at least one
  // line once reset). Where every kMarkSpacing-th line begins, so that a line is found by skipping
  // at most that many lines, and the last line found, for reads that go forward. Flag words other
  // than 0, by line.
  static constexpr int kMarkSpacing = 32;
  std::string m_chars;
  std::vector<size_t> m_marks;
  int m_lineCount = 0;
  mutable int m_cacheLine = 0;
  mutable size_t m_cacheStart = 0;
  std::map<int, uint32_t> m_flags;
  std::vector<SUndoRecord> m_undoRecords;
  int m_nUndoPos = 0;
  // Undo position at which the text counts as not modified; -1 once that state is no longer in
  // the history.
  int m_nCleanUndoPos = 0;
  bool m_bGroupOpen = false;
  bool m_bNextStartsGroup = false;
  std::vector<CTextBufferView*> m_views;
};
