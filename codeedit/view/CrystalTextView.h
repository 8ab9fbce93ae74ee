#pragma once
// The text view of the code editor: shows a text buffer in rows of one monospaced font, with a
// margin of line numbers and line marks, a caret, a character selection, scrolling by keys,
// mouse, wheel and scroll bars, find, go-to and bookmarks. It never changes the text; the edit
// view adds editing. Without a window it can still paint into a given context, taking its client
// rectangle from m_rcNoWindow.
//
// Positions are (character index, line) pairs; display columns count a tab up to the next
// multiple of the tab width. Line flag words: bits 0-7 errors, 8-15 mark group A, 16-20 mark
// group B, 21-30 numbered bookmarks 0-9, 31 the plain bookmark.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "codeedit/text/TextBufferView.h"
#include "codeedit/text/TextSearchTarget.h"
#include "platform/base/Geometry.h"
#include "platform/mfc/CString.h"
#include "platform/ui/window/Accelerators.h"
#include "platform/ui/controls/DeviceContext.h"
#include "platform/ui/transfer/DragDrop.h"
#include "platform/ui/window/Window.h"

class CCrystalTextBuffer;
class CDialog;
class CUpdateContext;

// Command ids of the text view.
enum : UINT {
  ID_EDIT_COPY = 3000,
  ID_EDIT_SELECT_ALL = 3003,
  ID_EDIT_CHAR_LEFT = 3012, ID_EDIT_EXT_CHAR_LEFT = 3013,
  ID_EDIT_CHAR_RIGHT = 3014, ID_EDIT_EXT_CHAR_RIGHT = 3015,
  ID_EDIT_WORD_LEFT = 3016, ID_EDIT_EXT_WORD_LEFT = 3017,
  ID_EDIT_WORD_RIGHT = 3018, ID_EDIT_EXT_WORD_RIGHT = 3019,
  ID_EDIT_LINE_UP = 3020, ID_EDIT_EXT_LINE_UP = 3021,
  ID_EDIT_LINE_DOWN = 3022, ID_EDIT_EXT_LINE_DOWN = 3023,
  ID_EDIT_SCROLL_UP = 3024, ID_EDIT_SCROLL_DOWN = 3025,
  ID_EDIT_PAGE_UP = 3026, ID_EDIT_EXT_PAGE_UP = 3027,
  ID_EDIT_PAGE_DOWN = 3028, ID_EDIT_EXT_PAGE_DOWN = 3029,
  ID_EDIT_LINE_END = 3030, ID_EDIT_EXT_LINE_END = 3031,
  ID_EDIT_HOME = 3032, ID_EDIT_EXT_HOME = 3033,
  ID_EDIT_TEXT_BEGIN = 3034, ID_EDIT_EXT_TEXT_BEGIN = 3035,
  ID_EDIT_TEXT_END = 3036, ID_EDIT_EXT_TEXT_END = 3037,
  ID_EDIT_FIND = 3038,
  ID_EDIT_FIND_PREVIOUS = 3040,
  ID_EDIT_REPEAT = 3041,
  ID_EDIT_GOTO = 3042,
  ID_EDIT_TOGGLE_BOOKMARK0 = 3043,  // .. 3052
  ID_EDIT_GO_BOOKMARK0 = 3053,      // .. 3062
  ID_EDIT_CLEAR_BOOKMARKS = 3063,
  ID_EDIT_TOGGLE_BOOKMARK = 3066,
  ID_EDIT_GOTO_NEXT_BOOKMARK = 3067,
  ID_EDIT_GOTO_PREV_BOOKMARK = 3068,
  ID_EDIT_CLEAR_ALL_BOOKMARKS = 3069,
};

// Resources the view loads: its accelerator table and the cursor over the margin.
enum : UINT { IDR_TEXTVIEW_ACCEL = 3102, IDC_TEXTVIEW_MARGIN = 3101 };
// The timer that scrolls while a mouse selection is held outside the window.
enum : UINT { kTextViewScrollTimer = 1001 };

// Line flag masks.
enum : uint32_t {
  LF_ERRORS = 0x000000FF,
  LF_MARKS_A = 0x0000FF00,
  LF_MARKS_B = 0x001F0000,
  LF_BOOKMARK_FIRST = 0x00200000,  // numbered bookmark n is this shifted left by n
  LF_NUMBERED_BOOKMARKS = 0x7FE00000,
  LF_BOOKMARK = 0x80000000,
  LF_ANY_BOOKMARK = 0xFFE00000,
};

// The enabling answer of a command (the platform's command-update record).
struct CCmdUI {
  UINT m_nID = 0;
  bool m_bEnabled = true;
  // A menu item's update may also set its text and check mark.
  bool m_bMenuItem = false;
  bool m_bChecked = false;
  CString m_text;
  void Enable(bool enable = true) { m_bEnabled = enable; }
  void SetCheck(bool check = true) { m_bChecked = check; }
  void SetText(const char* text) { m_text = text; }
};

class CCrystalTextView : public CTextBufferView, public ITextSearchTarget, public IWindowHandler {
 public:
  CCrystalTextView();
  ~CCrystalTextView() override;
  CCrystalTextView(const CCrystalTextView&) = delete;
  CCrystalTextView& operator=(const CCrystalTextView&) = delete;

  // ---- Window ----
  // Creates the view's window as a child of parent (or a top-level window without one).
  bool Create(Window* parent, const CRect& rect, UINT id = 0);
  void DestroyWindow();
  Window* GetWindow() const;
  CRect GetClientRect() const;
  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  bool PreTranslateMessage(Window& window, const Message& message) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;
  // A command as WM_COMMAND delivers it; false when the view has no such command or it is disabled.
  virtual bool OnCommand(UINT id);
  // Asks the command's enabler; false when the view has no such command.
  virtual bool OnUpdateCommand(CCmdUI* cmdUI);

  // ---- View, metrics and buffer ----
  virtual void ResetView();
  virtual bool UpdateNumberDigits(int lineCount = -1);
  virtual int GetMarginWidth();
  virtual bool HasClipboardText();
  virtual bool PutToClipboard(const char* text);
  virtual bool GetFromClipboard(CString& text);
  virtual COLORREF GetColor(int index);
  virtual void GetText(const CPoint& start, const CPoint& end, CString& text);
  virtual int GetLineLength(int line);
  virtual int GetLineDisplayLength(int line);
  virtual const char* GetLineChars(int line);
  virtual uint32_t GetLineFlags(int line);
  virtual void GetLineColors(int line, COLORREF& background, COLORREF& text);
  virtual bool PrepareDragData(DragData& data);
  virtual DROPEFFECT GetDropEffect();
  virtual void OnDropSource(DROPEFFECT effect);
  virtual void DrawLine(CDC* dc, const CRect& rowRect, int line);
  virtual void DrawMargin(CDC* dc, const CRect& marginRect, int line);
  virtual void DrawSingleLine(CDC* dc, CPoint& origin, const CRect& clip, int line, COLORREF background, COLORREF text);
  virtual void ScrollUp();
  virtual void ScrollDown();
  virtual void ScrollLeft();
  virtual void ScrollRight();
  virtual void OnDraw(CDC* dc);
  virtual CCrystalTextBuffer* LocateTextBuffer();
  void UpdateView(CTextBufferView* source, CUpdateContext* context, uint32_t flags, int line) override;
  virtual bool HasLinesBelow();
  int GetLineCount() override;

  void AttachToBuffer(CCrystalTextBuffer* buffer);
  CCrystalTextBuffer* GetTextBuffer() const { return m_pTextBuffer; }
  void SetTextFont(const char* face, int height);
  void SetLineNumbers(bool on);
  void SetSmoothScroll(bool on) { m_bSmoothScroll = on; }
  void CollectLineFlags(std::map<int, uint32_t>& flags);
  void ApplyLineFlags(const std::map<int, uint32_t>& flags);
  int GetLineFromOffset(int offset);
  int GetVisibleRows();
  int GetVisibleColumns();
  int GetWidestLine();
  int GetRowHeight(CDC* dc = nullptr);
  int GetCellWidth();
  int GetTabWidth() const { return m_nTabWidth; }
  int GetTopRow() const { return m_nTopRow; }
  int GetFirstColumn() const { return m_nFirstCol; }
  int GetNumberDigits() const { return m_nNumberDigits; }
  void SetNoWindowRect(const CRect& rect) { m_rcNoWindow = rect; }

  // ---- Drawing ----
  void PaintRows(CDC* dc, int left, int top, int right, int bottom, bool dropBitmap);
  // The characters chars[offset .. offset + count) drawn from origin, whose text column is column;
  // origin and column move past them. Columns are carried along a row, never walked from 0 again.
  void DrawCharsWithSelection(CDC* dc, CPoint& origin, const CRect& clip, const char* chars, int offset, int count,
                              CPoint textPos, int& column);
  void DrawChars(CDC* dc, CPoint& origin, const CRect& clip, const char* chars, int offset, int count, int& column);
  // count characters from run, the first at text column column, with their tabs expanded.
  void ExpandTabs(const char* run, int count, int column, std::string& out);
  // The column after chars[from .. to) when chars[from] lies at column.
  int AdvanceColumn(const char* chars, int from, int to, int column) const;
  void InvalidateRows(int line1, int line2);

  // ---- Caret and selection ----
  CPoint GetCaretTextPos() const { return m_ptCaret; }
  void SetCaretTextPos(const CPoint& pos);
  void SetAnchor(const CPoint& pos) { m_ptSelAnchor = pos; }
  CPoint GetAnchor() const { return m_ptSelAnchor; }
  void SetSelection(const CPoint& from, const CPoint& to);
  void GetSelection(CPoint& start, CPoint& end);
  bool HasSelection() const { return !(m_ptSelFrom == m_ptSelTo); }
  bool IsInSelection(int x, int line) const;
  bool IsPosSelected(const CPoint& pos);
  void NormalizeSelection();
  void SelectFound(const CPoint& pos, int length) override;
  void UpdateCaret();
  void SuppressCaret();
  void RestoreCaret();
  void ScrollIntoView(int x, int line);
  CPoint TextPosToPoint(const CPoint& pos);
  CPoint PointToTextPos(const CPoint& point);
  int GetColumnOfChar(int line, int index);
  int GetCharIndexAtColumn(int line, int column);
  CPoint WordStartBefore(int x, int line);
  CPoint WordEndAfter(int x, int line);
  static bool IsWordChar(char c);
  void MoveLeft(bool extend);
  void MoveRight(bool extend);
  void MoveWordLeft(bool extend);
  void MoveWordRight(bool extend);
  void MoveUp(bool extend);
  void MoveDown(bool extend);
  void MovePageUp(bool extend);
  void MovePageDown(bool extend);
  void MoveHome(bool extend);
  void MoveLineStart(bool extend);
  void MoveLineEnd(bool extend);
  void MoveTextBegin(bool extend);
  void MoveTextEnd(bool extend);
  void CopySelection();
  int GetStickyColumn() const { return m_nStickyColumn; }

  // ---- Scrolling and mouse ----
  void ScrollToLine(int line, bool direct, bool updateBar);
  void ScrollToColumn(int column, bool direct, bool updateBar);
  void UpdateVertScrollBar(bool positionOnly);
  void UpdateHorzScrollBar(bool positionOnly);
  bool IsMouseSelecting() const { return m_bMouseSelecting; }

  // ---- Find, go-to, marks and commands ----
  bool FindText(const char* what, const CPoint& start, unsigned flags, bool wrap, CPoint* found) override;
  bool FindTextInRange(const char* what, const CPoint& start, const CPoint& blockBegin, const CPoint& blockEnd,
                       unsigned flags, bool wrap, CPoint* found) override;
  static int FindInLine(const char* text, const char* what, bool wholeWord);
  Window* GetSearchWindow() override { return GetWindow(); }
  virtual void SetLineMarkB(int line, int bit, bool exclusive);
  virtual void ClearLineMarksB(int bit);
  virtual void SetLineMarkA(int line, int bit, bool exclusive);
  virtual void ClearLineMarksA(int bit);
  virtual void SetLineFlag(int line, int bit, bool exclusive);
  virtual void ClearLineFlags(int bit);
  virtual void ToggleBookmark(int line, int number);
  bool HasBookmarks() const { return m_bHasBookmarks; }
  bool HasLastFind() const { return m_bHasLastFind; }
  unsigned GetLastFindFlags() const { return m_nLastFindFlags; }
  const std::string& GetLastFindText() const { return m_sLastFindText; }
  bool IsModalDialogOpen() const { return m_bModalDialogOpen; }

  // Command handlers (ids above).
  virtual void OnEditCopy();
  virtual void OnUpdateEditCopy(CCmdUI* cmdUI);
  virtual void OnEditSelectAll();
  virtual void OnUpdateEditSelectAll(CCmdUI* cmdUI);
  virtual void OnEditFind();
  virtual void OnEditRepeat();
  virtual void OnUpdateEditRepeat(CCmdUI* cmdUI);
  virtual void OnEditFindPrevious();
  virtual void OnUpdateEditFindPrevious(CCmdUI* cmdUI);
  virtual void OnEditGoTo();
  virtual void OnToggleNumberedBookmark(UINT id);
  virtual void OnGoNumberedBookmark(UINT id);
  virtual void OnClearNumberedBookmarks();
  virtual void OnToggleBookmark();
  virtual void OnClearAllBookmarks();
  virtual void OnNextBookmark();
  virtual void OnPrevBookmark();
  virtual void OnUpdateClearAllBookmarks(CCmdUI* cmdUI);
  virtual void OnUpdateNextBookmark(CCmdUI* cmdUI);
  virtual void OnUpdatePrevBookmark(CCmdUI* cmdUI);
  virtual void OnEditOperation(int action, const char* text) override { (void)action, (void)text; }

 protected:
  // Message handlers.
  virtual int OnCreate();
  virtual void OnDestroy();
  virtual void OnSize();
  virtual void OnVScroll(UINT code);
  virtual void OnHScroll(UINT code);
  virtual bool OnSetCursor(UINT hitTest);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnMouseWheel(int delta);
  virtual void OnSetFocus();
  virtual void OnKillFocus();
  virtual void OnTimer(UINT_PTR id);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnSysColorChange();

  // GetColor's answer, or the view's own colour where it gives none (-1).
  COLORREF PaintColor(int index);
  // Measures the font's "X" with dc (or a context of its own).
  void MeasureCell(CDC* dc);
  bool HasWindow() const { return GetWindow() != nullptr; }
  bool HasLines() const;
  // The mouse point as a text position at the nearer character boundary.
  CPoint MouseTextPos(CPoint point);
  // The position after line (the next line's start, or the end of the last line).
  CPoint LineEndOf(int line);
  // Puts the caret at the start of a line with an empty selection there, and shows it.
  void GoToLine(int line);
  void EndMouseSelection();
  // Runs a find, replace or go-to dialog modally: the selection stays shown and losing the focus
  // to the dialog is no end of an edit; the view takes the focus back afterwards.
  int RunViewDialog(CDialog& dialog);
  void SpanSelectionTo(const CPoint& pos, CPoint* from, CPoint* to);
  // The vertical (SB_VERT) or horizontal bar's state from the rows or columns shown.
  void UpdateScrollBar(int bar, bool positionOnly);
  void StartDrag();
  // Selection, caret and view after a finished move.
  void FinishMove(bool extend, bool keepSticky);
  bool IsValidTextPos(const CPoint& pos);
  CPoint ClampTextPos(CPoint pos);

  int m_nRowHeight = 0;
  int m_nCellWidth = 0;
  int m_nTabWidth = 0;
  int m_nVisibleRows = 0;
  int m_nVisibleCols = 0;
  int m_nWidestLine = 0;
  int m_nStickyColumn = 0;
  int m_nExpandedLenCount = 0;
  std::unique_ptr<int[]> m_pExpandedLen;
  bool m_bHasLastFind = false;
  bool m_bCaretSuppressed = false;
  bool m_bHasFocus = false;
  bool m_bDragPending = false;
  bool m_bMouseSelecting = false;
  bool m_bWordSelect = false;
  bool m_bLineSelect = false;
  bool m_bHasBookmarks = false;
  unsigned m_nLastFindFlags = 0;
  std::string m_sLastFindText;
  CPoint m_ptSelAnchor;
  CPoint m_ptShownSelStart, m_ptShownSelEnd;
  CPoint m_ptCaret;
  CPoint m_ptSelFrom, m_ptSelTo;
  CFont m_font;
  std::unique_ptr<CBitmap> m_pRowBitmap;
  bool m_bLineNumbers = false;
  bool m_bBatchEdit = false;
  bool m_bSmoothScroll = false;
  bool m_bShowSelUnfocused = false;
  UINT_PTR m_nScrollTimer = 0;
  bool m_bDragSource = false;
  int m_nNumberDigits = 0;
  int m_nTopRow = 0;
  int m_nFirstCol = 0;
  CPoint m_ptDragFrom, m_ptDragTo;
  CRect m_rcNoWindow;
  CCrystalTextBuffer* m_pTextBuffer = nullptr;
  HACCEL m_hAccelTable = nullptr;
  bool m_bModalDialogOpen = false;

 private:
  Window* m_pWindow = nullptr;
  // Where the caret stood when m_nStickyColumn was last set.
  CPoint m_ptStickyAt;
};
