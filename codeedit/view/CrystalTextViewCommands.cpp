// Commands of the text view: the command table with its enablers, find with its memory in the
// view and the profile, find next and previous, the text search, go-to, line marks and bookmarks.
#include <algorithm>
#include <climits>
#include <string_view>

#include "codeedit/text/CrystalTextBuffer.h"
#include "codeedit/view/CrystalTextView.h"
#include "codeedit/view/FindTextDlg.h"
#include "codeedit/view/GotoTextDlg.h"
#include "platform/base/StringTable.h"
#include "platform/registry/AppProfile.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace {

// Runs the view's commands by id: OnCommand asks OnUpdateCommand whether the id is known and
// enabled, then calls the handler. The find handlers share m_sLastFindText and m_nLastFindFlags,
// which OnEditFind fills from its dialog and OnEditRepeat passes on to the search; a hit goes to
// SelectFound, whose caret and selection are where the next search starts. Line marks and
// bookmarks are bits in the text buffer's line flags, and m_bHasBookmarks is what the bookmark
// enablers read. Jumps to a bookmark go through GoToLine.
TW_SHOWN_TEXT(3300);

// Reading and writing the find settings share this section name, so a change here leaves earlier
// stored settings unread.
constexpr char kFindSection[] = "CrystalEdit\\Find";

// Changes a to z in place and leaves other bytes alone, so non-ASCII letters still compare by
// case. The length stays the same, which keeps offsets found in the converted text valid in the
// original line.
void ToUpperAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

// Calls visit(offset) for each occurrence of what in text, left to right, each try beginning one
// character after the previous occurrence; whole-word occurrences only when asked. Stops when
// visit answers false.
template <typename Visit>
void ForEachOccurrence(std::string_view text, std::string_view what, bool wholeWord, Visit visit) {
  // An empty search text would be found at every offset, so it counts as no occurrence.
  if (what.empty()) return;
  // Going on from at + 1 lets occurrences overlap: "aa" in "aaaa" is visited at 0, 1 and 2.
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
    if (wholeWord) {
      const bool before = at > 0 && CCrystalTextView::IsWordChar(text[at - 1]);
      const size_t after = at + what.size();
      // The ends of the text count as word borders. For "cat" in "cat concat cats" only offset 0
      // is visited: the one at 7 follows an n, the one at 11 is followed by an s.
      if (before || (after < text.size() && CCrystalTextView::IsWordChar(text[after]))) continue;
    }
    if (!visit(static_cast<int>(at))) return;
  }
}

// The not-found message: the first "%s" of the string takes the search text, "%%" is a percent
// sign; the text itself is never read as a format.
std::string NotFoundMessage(const std::string& what) {
  const std::string pattern = LoadResString(3300);
  std::string out;
  bool used = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      // With the text "abc", a pattern "%s: 0%%" gives "abc: 0%". A second "%s" or a lone percent
      // sign is copied as it stands.
      if (pattern[i + 1] == 's' && !used) {
        out += what;
        used = true;
        ++i;
        continue;
      }
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace

// ---- Command table ----

bool CCrystalTextView::OnUpdateCommand(CCmdUI* cmdUI) {
  // These commands have enablers of their own and must be settled before the range tests below,
  // which enable whatever they match.
  switch (cmdUI->m_nID) {
    case ID_EDIT_COPY: OnUpdateEditCopy(cmdUI); return true;
    case ID_EDIT_SELECT_ALL: OnUpdateEditSelectAll(cmdUI); return true;
    case ID_EDIT_REPEAT: OnUpdateEditRepeat(cmdUI); return true;
    case ID_EDIT_FIND_PREVIOUS: OnUpdateEditFindPrevious(cmdUI); return true;
    case ID_EDIT_GOTO_NEXT_BOOKMARK: OnUpdateNextBookmark(cmdUI); return true;
    case ID_EDIT_GOTO_PREV_BOOKMARK: OnUpdatePrevBookmark(cmdUI); return true;
    case ID_EDIT_CLEAR_ALL_BOOKMARKS: OnUpdateClearAllBookmarks(cmdUI); return true;
    default: break;
  }
  const UINT id = cmdUI->m_nID;
  // The ranges rest on the numeric order of the ids, so a renumbered or added command has to keep
  // its place between these bounds or be named here.
  const bool known = (id >= ID_EDIT_CHAR_LEFT && id <= ID_EDIT_FIND) || id == ID_EDIT_GOTO ||
                     (id >= ID_EDIT_TOGGLE_BOOKMARK0 && id <= ID_EDIT_CLEAR_BOOKMARKS) || id == ID_EDIT_TOGGLE_BOOKMARK;
  if (known) cmdUI->Enable(true);
  // False tells the caller that the id is not one of this view's commands, which is different from
  // a known but disabled one.
  return known;
}

bool CCrystalTextView::OnCommand(UINT id) {
  // A command whose enabler says no is dropped, as commands from keys and menus are.
  CCmdUI state;
  state.m_nID = id;
  if (!OnUpdateCommand(&state)) return false;
  // A disabled command still counts as handled; false is kept for unknown ids.
  if (!state.m_bEnabled) return true;
  switch (id) {
    case ID_EDIT_COPY: OnEditCopy(); break;
    case ID_EDIT_SELECT_ALL: OnEditSelectAll(); break;
    case ID_EDIT_CHAR_LEFT: MoveLeft(false); break;
    case ID_EDIT_EXT_CHAR_LEFT: MoveLeft(true); break;
    case ID_EDIT_CHAR_RIGHT: MoveRight(false); break;
    case ID_EDIT_EXT_CHAR_RIGHT: MoveRight(true); break;
    case ID_EDIT_WORD_LEFT: MoveWordLeft(false); break;
    case ID_EDIT_EXT_WORD_LEFT: MoveWordLeft(true); break;
    case ID_EDIT_WORD_RIGHT: MoveWordRight(false); break;
    case ID_EDIT_EXT_WORD_RIGHT: MoveWordRight(true); break;
    case ID_EDIT_LINE_UP: MoveUp(false); break;
    case ID_EDIT_EXT_LINE_UP: MoveUp(true); break;
    case ID_EDIT_LINE_DOWN: MoveDown(false); break;
    case ID_EDIT_EXT_LINE_DOWN: MoveDown(true); break;
    case ID_EDIT_SCROLL_UP: ScrollUp(); break;
    case ID_EDIT_SCROLL_DOWN: ScrollDown(); break;
    case ID_EDIT_PAGE_UP: MovePageUp(false); break;
    case ID_EDIT_EXT_PAGE_UP: MovePageUp(true); break;
    case ID_EDIT_PAGE_DOWN: MovePageDown(false); break;
    case ID_EDIT_EXT_PAGE_DOWN: MovePageDown(true); break;
    case ID_EDIT_LINE_END: MoveLineEnd(false); break;
    case ID_EDIT_EXT_LINE_END: MoveLineEnd(true); break;
    case ID_EDIT_HOME: MoveHome(false); break;
    case ID_EDIT_EXT_HOME: MoveHome(true); break;
    case ID_EDIT_TEXT_BEGIN: MoveTextBegin(false); break;
    case ID_EDIT_EXT_TEXT_BEGIN: MoveTextBegin(true); break;
    case ID_EDIT_TEXT_END: MoveTextEnd(false); break;
    case ID_EDIT_EXT_TEXT_END: MoveTextEnd(true); break;
    case ID_EDIT_FIND: OnEditFind(); break;
    case ID_EDIT_FIND_PREVIOUS: OnEditFindPrevious(); break;
    case ID_EDIT_REPEAT: OnEditRepeat(); break;
    case ID_EDIT_GOTO: OnEditGoTo(); break;
    case ID_EDIT_CLEAR_BOOKMARKS: OnClearNumberedBookmarks(); break;
    case ID_EDIT_TOGGLE_BOOKMARK: OnToggleBookmark(); break;
    case ID_EDIT_GOTO_NEXT_BOOKMARK: OnNextBookmark(); break;
    case ID_EDIT_GOTO_PREV_BOOKMARK: OnPrevBookmark(); break;
    case ID_EDIT_CLEAR_ALL_BOOKMARKS: OnClearAllBookmarks(); break;
    default:
      // The numbered bookmark commands are two blocks of ten ids, and the handlers get the digit
      // by subtracting the first id of the block.
      if (id >= ID_EDIT_TOGGLE_BOOKMARK0 && id < ID_EDIT_TOGGLE_BOOKMARK0 + 10) {
        OnToggleNumberedBookmark(id);
      } else if (id >= ID_EDIT_GO_BOOKMARK0 && id < ID_EDIT_GO_BOOKMARK0 + 10) {
        OnGoNumberedBookmark(id);
      }
      break;
  }
  return true;
}

// ---- Find ----

void CCrystalTextView::OnEditFind() {
  CFindTextDlg dlg(this);
  // A search remembered in this view goes before the stored profile settings, which serve the
  // first search only.
  if (m_bHasLastFind) {
    dlg.m_bMatchCase = (m_nLastFindFlags & FIND_MATCH_CASE) != 0;
    dlg.m_bWholeWord = (m_nLastFindFlags & FIND_WHOLE_WORD) != 0;
    dlg.m_nDirection = (m_nLastFindFlags & FIND_DIRECTION_UP) ? 0 : 1;
    dlg.m_sText = m_sLastFindText.c_str();
  } else {
    dlg.m_bMatchCase = AppProfile::GetInt(kFindSection, "MatchCase", 0) != 0;
    dlg.m_bWholeWord = AppProfile::GetInt(kFindSection, "WholeWord", 0) != 0;
    // The direction is not kept in the profile, so a view's first search starts downwards.
    dlg.m_nDirection = 1;
    dlg.m_sText = AppProfile::GetString(kFindSection, "FindWhat", "").c_str();
  }
  CPoint start, end;
  GetSelection(start, end);
  // A selection within one line replaces the remembered text; one over several lines is ignored,
  // since the search works line by line.
  if (!(start == end) && start.y == end.y) {
    const char* chars = GetLineChars(start.y);
    // The count limits the copy to the selection: from index 4 to 9, five characters are taken.
    dlg.m_sText = CString(chars + start.x, end.x - start.x);
  }
  dlg.m_ptSearchFrom = m_ptCaret;
  RunViewDialog(dlg);

  // The dialog's result is not looked at, so its fields are remembered however it was closed.
  m_bHasLastFind = true;
  m_sLastFindText = dlg.m_sText.GetString();
  m_nLastFindFlags = (dlg.m_bMatchCase ? FIND_MATCH_CASE : 0u) | (dlg.m_bWholeWord ? FIND_WHOLE_WORD : 0u) |
                     (dlg.m_nDirection == 0 ? FIND_DIRECTION_UP : 0u);
  AppProfile::WriteInt(kFindSection, "MatchCase", dlg.m_bMatchCase ? 1 : 0);
  AppProfile::WriteInt(kFindSection, "WholeWord", dlg.m_bWholeWord ? 1 : 0);
  AppProfile::WriteString(kFindSection, "FindWhat", dlg.m_sText.GetString());
}

void CCrystalTextView::OnEditRepeat() {
  if (!m_bHasLastFind) return;
  CPoint found;
  // Starts at the caret and wraps, so a sole occurrence that is already selected is found again.
  if (FindText(m_sLastFindText.c_str(), m_ptCaret, m_nLastFindFlags, true, &found)) {
    SelectFound(found, static_cast<int>(m_sLastFindText.size()));
    return;
  }
  AfxMessageBox(NotFoundMessage(m_sLastFindText).c_str(), MB_OK);
}

void CCrystalTextView::OnUpdateEditRepeat(CCmdUI* cmdUI) { cmdUI->Enable(m_bHasLastFind); }

void CCrystalTextView::OnEditFindPrevious() {
  const unsigned saved = m_nLastFindFlags;
  // Flips the remembered direction, so after an upward search this one goes down. OnEditRepeat
  // reads the member, which is why it is changed for the call and put back afterwards.
  m_nLastFindFlags ^= FIND_DIRECTION_UP;
  OnEditRepeat();
  m_nLastFindFlags = saved;
}

void CCrystalTextView::OnUpdateEditFindPrevious(CCmdUI* cmdUI) { cmdUI->Enable(m_bHasLastFind); }

bool CCrystalTextView::FindText(const char* what, const CPoint& start, unsigned flags, bool wrap, CPoint* found) {
  const int last = GetLineCount() - 1;
  // The range runs from the first character to the end of the last line, so the whole text is
  // searched.
  return FindTextInRange(what, start, CPoint(0, 0), CPoint(GetLineLength(last), last), flags, wrap, found);
}

// Gives the offset of the first occurrence, or -1 if there is none or an argument is null. Letter
// case counts, as neither text is converted.
int CCrystalTextView::FindInLine(const char* text, const char* what, bool wholeWord) {
  if (!text || !what) return -1;
  int result = -1;
  ForEachOccurrence(text, what, wholeWord, [&](int at) {
    // Answering false ends the scan at the first occurrence.
    result = at;
    return false;
  });
  return result;
}

bool CCrystalTextView::FindTextInRange(const char* what, const CPoint& startIn, const CPoint& beginIn, const CPoint& endIn,
                                       unsigned flags, bool wrap, CPoint* found) {
  if (!what || !*what || !found) return false;
  // An empty range has nothing to find; a text of one empty line ends here too.
  if (beginIn == endIn) return false;
  const CPoint begin = ClampTextPos(beginIn), end = ClampTextPos(endIn);
  CPoint start = ClampTextPos(startIn);
  // A start before the range is raised to its beginning.
  if (start.y < begin.y || (start.y == begin.y && start.x < begin.x)) start = begin;
  const bool matchCase = (flags & FIND_MATCH_CASE) != 0;
  const bool wholeWord = (flags & FIND_WHOLE_WORD) != 0;
  std::string needle = what;
  // Without case matching, the search text and each line are both brought to capitals, so a plain
  // comparison is enough.
  if (!matchCase) ToUpperAscii(needle);
  auto lineText = [&](int line) {
    const int length = GetLineLength(line);
    // The line is taken by pointer and length into a string of its own, so converting it does not
    // change the buffer.
    std::string text(length > 0 ? GetLineChars(line) : "", static_cast<size_t>(length));
    if (!matchCase) ToUpperAscii(text);
    return text;
  };

  if (!(flags & FIND_DIRECTION_UP)) {
    // Runs at most twice: from the start to the end of the range and, if wrap is set, once more
    // from its beginning. The second pass covers the whole range, so it also meets occurrences at
    // or after the start.
    for (CPoint from = start;;) {
      int line = from.y, x = from.x;
      while (line <= end.y) {
        const std::string text = lineText(line);
        int r = -1;
        if (x < static_cast<int>(text.size())) {
          // The rest of the line from x, searched as if it were a line of its own.
          ForEachOccurrence(std::string_view(text).substr(static_cast<size_t>(x)), needle, wholeWord, [&](int at) {
            r = at;
            return false;
          });
        }
        // Lines after the first are searched from index 0.
        if (r < 0) {
          x = 0;
          ++line;
          continue;
        }
        // r counts from x, so the index in the line is x + r: from x = 10 a hit at 3 lies at 13.
        // On the last line just the beginning of the match must lie before end.x.
        if (line != end.y || x + r < end.x) {
          *found = CPoint(x + r, line);
          return true;
        }
        // Later hits on the last line would lie past the end as well, so this pass is over.
        break;
      }
      if (!wrap) return false;
      // Clearing wrap keeps the second pass from starting a third.
      wrap = false;
      from = begin;
    }
  }

  // Upwards: from the selection's start when the search starts at a caret that ends a selection
  // (so that the match just found is not found again), taking on the start line the last
  // occurrence that begins before the start, on each earlier line its last occurrence.
  NormalizeSelection();
  if (start == m_ptCaret && !(m_ptShownSelStart == m_ptShownSelEnd)) start = ClampTextPos(m_ptShownSelStart);
  for (CPoint from = start;;) {
    int limit = from.x;
    // The limit holds for the starting line alone; INT_MAX lets each earlier line be searched to
    // its end.
    for (int line = from.y; line >= 0; --line, limit = INT_MAX) {
      int r = -1;
      ForEachOccurrence(lineText(line), needle, wholeWord, [&](int at) {
        // Hits come left to right, so the last one kept is the nearest before the limit: with hits
        // at 2, 7 and 12 and a limit of 10, r ends as 7.
        if (at >= limit) return false;
        r = at;
        return true;
      });
      if (r >= 0) {
        *found = CPoint(r, line);
        return true;
      }
    }
    if (!wrap) return false;
    wrap = false;
    const int last = GetLineCount() - 1;
    // The second pass begins on the last line, with no limit on the index.
    from = CPoint(INT_MAX, last);
  }
}

// ---- Go-to ----

void CCrystalTextView::OnEditGoTo() {
  CGotoTextDlg dlg(this);
  RunViewDialog(dlg);
}

// Runs a dialog with both flags set for as long as DoModal lasts. They are cleared before the
// focus goes back to the window, so code reacting to the focus sees them off.
int CCrystalTextView::RunViewDialog(CDialog& dialog) {
  m_bShowSelUnfocused = true;
  m_bModalDialogOpen = true;
  const int result = dialog.DoModal();
  m_bShowSelUnfocused = false;
  m_bModalDialogOpen = false;
  if (Window* window = GetWindow()) WindowSystem::Instance().SetFocus(window);
  return result;
}

// ---- Line marks ----

void CCrystalTextView::SetLineFlag(int line, int bit, bool exclusive) {
  // A negative line means the whole text: the bit is cleared on it instead of set.
  if (line < 0) {
    ClearLineFlags(bit);
    return;
  }
  if (!m_pTextBuffer || line >= m_pTextBuffer->GetLineCount() || bit < 0 || bit > 7) return;
  // Bits 0 to 7 of this group are the lowest eight line flags: bit 3 gives the mask 0x8.
  m_pTextBuffer->ChangeLineFlags(line, 1u << bit, true, exclusive);
}

void CCrystalTextView::ClearLineFlags(int bit) {
  if (!m_pTextBuffer || bit > 7) return;
  // A negative bit stands for the whole group, so SetLineFlag(-1, -1) clears LF_ERRORS on all
  // lines.
  m_pTextBuffer->ClearFlagOnAllLines(bit < 0 ? LF_ERRORS : 1u << bit);
}

void CCrystalTextView::SetLineMarkA(int line, int bit, bool exclusive) {
  if (line < 0) {
    ClearLineMarksA(bit);
    return;
  }
  if (!m_pTextBuffer || line >= m_pTextBuffer->GetLineCount() || bit < 0 || bit > 7) return;
  // This group sits eight places higher: bit 2 gives 0x400, and bit 7 gives 0x8000.
  m_pTextBuffer->ChangeLineFlags(line, 0x100u << bit, true, exclusive);
}

void CCrystalTextView::ClearLineMarksA(int bit) {
  if (!m_pTextBuffer || bit > 7) return;
  m_pTextBuffer->ClearFlagOnAllLines(bit < 0 ? LF_MARKS_A : 0x100u << bit);
}

void CCrystalTextView::SetLineMarkB(int line, int bit, bool exclusive) {
  if (line < 0) {
    ClearLineMarksB(bit);
    return;
  }
  // This group has five bits, 0 to 4, not eight; bit 4 gives 0x100000.
  if (!m_pTextBuffer || line >= m_pTextBuffer->GetLineCount() || bit < 0 || bit > 4) return;
  m_pTextBuffer->ChangeLineFlags(line, 0x10000u << bit, true, exclusive);
}

void CCrystalTextView::ClearLineMarksB(int bit) {
  if (!m_pTextBuffer || bit > 4) return;
  m_pTextBuffer->ClearFlagOnAllLines(bit < 0 ? LF_MARKS_B : 0x10000u << bit);
}

// ---- Bookmarks ----

void CCrystalTextView::ToggleBookmark(int line, int number) {
  if (!m_pTextBuffer || line < 0 || line >= m_pTextBuffer->GetLineCount()) return;
  const uint32_t flags = m_pTextBuffer->GetLineFlags(line);
  if (number == -1) {
    if (flags & LF_BOOKMARK) {
      m_pTextBuffer->ChangeLineFlags(line, LF_BOOKMARK, false, false);
    } else if (!(flags & LF_ANY_BOOKMARK)) {
      m_pTextBuffer->ChangeLineFlags(line, LF_BOOKMARK, true, false);
    }
  } else if (number >= 0 && number <= 9) {
    const uint32_t mask = LF_BOOKMARK_FIRST << number;
    if (!(flags & mask)) {
      // The line's other bookmarks go first, so the new number replaces them. Swapping the two
      // calls would wipe out the number just set.
      m_pTextBuffer->ChangeLineFlags(line, LF_ANY_BOOKMARK, false, false);
      m_pTextBuffer->ChangeLineFlags(line, mask, true, true);
    } else {
      m_pTextBuffer->ChangeLineFlags(line, mask, false, false);
    }
  }
  // Asked of the buffer afresh, because removing one bookmark may leave others elsewhere.
  m_bHasBookmarks = m_pTextBuffer->FindLineWithFlag(LF_ANY_BOOKMARK) != -1;
}

// Puts the caret at the start of the line with an empty selection. The line is not checked here,
// so it must exist in the text.
void CCrystalTextView::GoToLine(int line) {
  const CPoint pos(0, line);
  SetCaretTextPos(pos);
  SetSelection(pos, pos);
  // The anchor moves too, so a later extending move selects from this line and not from the old
  // place.
  m_ptSelAnchor = pos;
  ScrollIntoView(0, line);
}

void CCrystalTextView::OnToggleBookmark() { ToggleBookmark(m_ptCaret.y, -1); }

void CCrystalTextView::OnToggleNumberedBookmark(UINT id) {
  ToggleBookmark(m_ptCaret.y, static_cast<int>(id) - static_cast<int>(ID_EDIT_TOGGLE_BOOKMARK0));
}

void CCrystalTextView::OnGoNumberedBookmark(UINT id) {
  if (!m_pTextBuffer) return;
  const int n = static_cast<int>(id) - static_cast<int>(ID_EDIT_GO_BOOKMARK0);
  if (n < 0 || n > 9) return;
  // The digit picks the flag by a shift, as in ToggleBookmark. A negative line means that the
  // number is not set, and the caret then stays.
  const int line = m_pTextBuffer->FindLineWithFlag(LF_BOOKMARK_FIRST << n);
  if (line >= 0) GoToLine(line);
}

void CCrystalTextView::OnClearNumberedBookmarks() {
  if (!m_pTextBuffer) return;
  for (int n = 0; n < 10; ++n) {
    const uint32_t mask = LF_BOOKMARK_FIRST << n;
    const int line = m_pTextBuffer->FindLineWithFlag(mask);
    // Each of the ten flags is looked up and cleared on the line found, which leaves plain
    // bookmarks as they are.
    if (line >= 0) m_pTextBuffer->ChangeLineFlags(line, mask, false, false);
  }
}

void CCrystalTextView::OnClearAllBookmarks() {
  if (!m_pTextBuffer) return;
  m_pTextBuffer->ClearFlagOnAllLines(LF_ANY_BOOKMARK);
  // Nothing can be left after the clear, so no lookup is needed here.
  m_bHasBookmarks = false;
}

void CCrystalTextView::OnNextBookmark() {
  if (!m_pTextBuffer) return;
  // The search goes from the caret's line, and GoToLine moves the caret, so repeated calls step
  // from bookmark to bookmark.
  const int line = m_pTextBuffer->FindNextBookmarkLine(m_ptCaret.y);
  if (line >= 0) GoToLine(line);
}

void CCrystalTextView::OnPrevBookmark() {
  if (!m_pTextBuffer) return;
  const int line = m_pTextBuffer->FindPrevBookmarkLine(m_ptCaret.y);
  if (line >= 0) GoToLine(line);
}

// The bookmark enablers read the kept flag, so updating a menu does not search the buffer's lines.
void CCrystalTextView::OnUpdateClearAllBookmarks(CCmdUI* cmdUI) { cmdUI->Enable(m_bHasBookmarks); }
void CCrystalTextView::OnUpdateNextBookmark(CCmdUI* cmdUI) { cmdUI->Enable(m_bHasBookmarks); }
void CCrystalTextView::OnUpdatePrevBookmark(CCmdUI* cmdUI) { cmdUI->Enable(m_bHasBookmarks); }
