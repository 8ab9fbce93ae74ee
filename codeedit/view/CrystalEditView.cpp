// The edit view's commands and typing: every change goes through the buffer with its action.
#include "codeedit/view/CrystalEditView.h"

#include <algorithm>
#include <string>

#include "codeedit/text/CrystalTextBuffer.h"
#include "codeedit/view/EditReplaceDlg.h"
#include "codeedit/text/UpdateContext.h"
#include "platform/base/StringTable.h"
#include "platform/registry/AppProfile.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/window/WindowMessages.h"

// 3301 and 3302 are the undo and redo menu texts that take the action's description; 3303 and 3304
// stand in when there is nothing to undo or redo.
TW_SHOWN_TEXT(3301);
TW_SHOWN_TEXT(3302);
TW_SHOWN_TEXT(3303);
TW_SHOWN_TEXT(3304);

namespace {

// Mouse buttons as the window system keeps them among the keys held.
enum : UINT { kLeftButtonKey = 1, kRightButtonKey = 2 };

constexpr char kReplaceSection[] = "CrystalEdit\\Replace";

bool IsLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The text of a string id with its one "%s" replaced by argument; a loaded table cannot make it a
// format with further arguments.
std::string FormatWithOne(unsigned id, const std::string& argument) {
  // The argument is appended and never scanned, so a percent sign inside it stays as it is. "%%"
  // yields one percent sign and any other "%" is copied: "%s 5%%" with "Cut" gives "Cut 5%".
  const std::string pattern = LoadResString(id);
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == '%')) {
      out += pattern[i + 1] == 's' ? argument : std::string("%");
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace

CCrystalEditView::CCrystalEditView() = default;

CCrystalEditView::~CCrystalEditView() {
  // A view destroyed with its window still up gives up its drop target first.
  if (m_pDropTarget) {
    if (Window* window = GetWindow()) RegisterDropTarget(window, nullptr);
    delete m_pDropTarget;
    m_pDropTarget = nullptr;
  }
}

// ---- Window and messages ----

bool CCrystalEditView::OnMessage(Window& window, const Message& m, LRESULT* result) {
  if (m.message == WM_CHAR) {
    OnChar(static_cast<UINT>(m.wParam));
    return true;
  }
  return CCrystalTextView::OnMessage(window, m, result);
}

int CCrystalEditView::OnCreate() {
  // The base class must succeed first; on -1 no drop target is made, so there is nothing to undo
  // here.
  if (CCrystalTextView::OnCreate() == -1) return -1;
  if (Window* window = GetWindow()) {
    m_pDropTarget = new CEditDropTargetImpl(this);
    RegisterDropTarget(window, m_pDropTarget);
  }
  AttachToBuffer(nullptr);
  return 0;
}

void CCrystalEditView::OnDestroy() {
  // The registration is withdrawn before the object is deleted, so the window is not left with a
  // dangling target. Nulling the pointer keeps the destructor from deleting it again.
  if (m_pDropTarget) {
    if (Window* window = GetWindow()) RegisterDropTarget(window, nullptr);
    delete m_pDropTarget;
    m_pDropTarget = nullptr;
  }
  CCrystalTextView::OnDestroy();
}

void CCrystalEditView::ResetView() {
  m_bAutoIndent = true;
  m_bOverwrite = false;
  CCrystalTextView::ResetView();
}

void CCrystalEditView::UpdateView(CTextBufferView* source, CUpdateContext* context, uint32_t flags, int line) {
  CCrystalTextView::UpdateView(source, context, flags, line);
  // While the replace dialog is up, the saved block is carried across every change that has a
  // context, so that OnEditReplace can select it again afterwards.
  if (m_bReplaceSelSaved && context) {
    context->AdjustPoint(m_ptReplaceSelStart);
    // A replacement of text that ended the block collapses the end onto the match's start, where
    // the replacement then goes in: the end follows the inserted text, so the block still holds it.
    const auto* insert = dynamic_cast<const CInsertContext*>(context);
    // With a block from (0,0) to (10,0) and its last three characters replaced by five, the
    // deletion pulls the end back to 7. The insertion at 7 then sets it to 12, where AdjustPoint
    // alone would leave it at 7.
    if (insert && insert->ptStart == m_ptReplaceSelEnd && !(m_ptReplaceSelStart == m_ptReplaceSelEnd)) {
      m_ptReplaceSelEnd = insert->ptEnd;
    } else {
      context->AdjustPoint(m_ptReplaceSelEnd);
    }
  }
}

DROPEFFECT CCrystalEditView::GetDropEffect() { return DROPEFFECT_COPY | DROPEFFECT_MOVE; }

void CCrystalEditView::OnDropSource(DROPEFFECT effect) {
  // Only a move takes the dragged text out of its old place; a copy leaves it.
  if (effect != DROPEFFECT_MOVE || !IsEditable()) return;
  Delete(m_ptDragFrom, m_ptDragTo, ActionDragDrop);
}

// False without a buffer, so code that has passed this test may use m_pTextBuffer without a null
// check.
bool CCrystalEditView::IsEditable() { return m_pTextBuffer && !m_pTextBuffer->IsReadOnly(); }

// ---- Command table ----

bool CCrystalEditView::OnUpdateCommand(CCmdUI* cmdUI) {
  switch (cmdUI->m_nID) {
    case ID_EDIT_CUT: OnUpdateEditCut(cmdUI); return true;
    case ID_EDIT_PASTE: OnUpdateEditPaste(cmdUI); return true;
    case ID_EDIT_SWITCH_OVRMODE: OnUpdateEditToggleOverwrite(cmdUI); return true;
    case ID_EDIT_UNDO: OnUpdateEditUndo(cmdUI); return true;
    case ID_EDIT_REDO: OnUpdateEditRedo(cmdUI); return true;
    // Enabled whatever the state of the text: the handlers test IsEditable themselves before they
    // change anything.
    case ID_EDIT_DELETE:
    case ID_EDIT_DELETE_BACK:
    case ID_EDIT_TAB:
    case ID_EDIT_UNTAB:
    case ID_EDIT_REPLACE:
    case ID_EDIT_DELETE_WORD_RIGHT:
    case ID_EDIT_DELETE_WORD_LEFT:
    case ID_EDIT_DELETE_LINE:
    case ID_EDIT_DUPLICATE:
      cmdUI->Enable(true);
      return true;
    default:
      return CCrystalTextView::OnUpdateCommand(cmdUI);
  }
}

bool CCrystalEditView::OnCommand(UINT id) {
  switch (id) {
    case ID_EDIT_PASTE: OnEditPaste(); return true;
    case ID_EDIT_CUT: OnEditCut(); return true;
    case ID_EDIT_DELETE: OnEditDelete(); return true;
    case ID_EDIT_DELETE_WORD_RIGHT: OnEditDeleteWordRight(); return true;
    case ID_EDIT_DELETE_WORD_LEFT: OnEditDeleteWordLeft(); return true;
    case ID_EDIT_DELETE_LINE: OnEditDeleteLine(); return true;
    case ID_EDIT_DUPLICATE: OnEditDuplicate(); return true;
    case ID_EDIT_DELETE_BACK: OnEditDeleteBack(); return true;
    case ID_EDIT_UNTAB: OnEditUntab(); return true;
    case ID_EDIT_TAB: OnEditTab(); return true;
    case ID_EDIT_SWITCH_OVRMODE: OnEditToggleOverwrite(); return true;
    case ID_EDIT_REPLACE: OnEditReplace(); return true;
    case ID_EDIT_UNDO: OnEditUndo(); return true;
    case ID_EDIT_REDO: OnEditRedo(); return true;
    default: return CCrystalTextView::OnCommand(id);
  }
}

// ---- Helpers ----

void CCrystalEditView::PlaceCaret(const CPoint& pos) {
  // Anchor and both selection ends land on pos, so any selection is gone afterwards. Callers that
  // still need its range must read it first.
  SetAnchor(pos);
  SetSelection(pos, pos);
  SetCaretTextPos(pos);
  ScrollIntoView(pos.x, pos.y);
}

CPoint CCrystalEditView::Insert(const CPoint& pos, const char* text, int action, CTextBufferView* source) {
  // The buffer takes line before character, while a CPoint holds the character in x and the line
  // in y. The result is the position just behind the new text.
  int endLine = pos.y, endChar = pos.x;
  m_pTextBuffer->InsertText(source, pos.y, pos.x, text, endLine, endChar, action);
  return CPoint(endChar, endLine);
}

void CCrystalEditView::Delete(const CPoint& start, const CPoint& end, int action) {
  // An empty range never reaches the buffer, so it makes no change to record.
  if (start == end) return;
  m_pTextBuffer->DeleteText(this, start.y, start.x, end.y, end.x, action);
}

bool CCrystalEditView::DeleteSelection() {
  if (!HasSelection() || !IsEditable()) return false;
  CPoint start, end;
  GetSelection(start, end);
  // The caret leaves the range before the text goes, and lands where a replacement is to be
  // inserted. OnEditPaste, OnEditTab and ReplaceSelection rely on m_ptCaret being there.
  PlaceCaret(start);
  Delete(start, end, ActionDeleteSelection);
  return true;
}

bool CCrystalEditView::CutSelection() {
  if (!IsEditable() || !HasSelection()) return false;
  CPoint start, end;
  GetSelection(start, end);
  CString text;
  GetText(start, end, text);
  // The text is copied out before the deletion, as the range means nothing afterwards.
  PutToClipboard(text);
  PlaceCaret(start);
  Delete(start, end, ActionCut);
  return true;
}

bool CCrystalEditView::ReplaceSelection(const char* text) {
  if (!HasSelection() || !IsEditable()) return false;
  DeleteSelection();
  const CPoint from = m_ptCaret;
  // A null text counts as empty. The new text ends up selected with the caret behind it.
  const CPoint to = Insert(from, text ? text : "", ActionReplace, this);
  SetAnchor(to);
  SetSelection(from, to);
  SetCaretTextPos(to);
  ScrollIntoView(to.x, to.y);
  return true;
}

// Widens a selection over several lines to whole lines and reports the first and last. A selection
// within one line gives false and leaves both outputs and the selection untouched.
bool CCrystalEditView::BlockOfSelection(int& first, int& last) {
  CPoint start, end;
  GetSelection(start, end);
  if (start.y == end.y) return false;
  first = start.y;
  last = end.x == 0 ? end.y - 1 : end.y;
  const CPoint from(0, first);
  const CPoint to = LineEndOf(last);
  SetAnchor(from);
  SetSelection(from, to);
  SetCaretTextPos(to);
  ScrollIntoView(to.x, to.y);
  return true;
}

// ---- Typing ----

void CCrystalEditView::OnChar(UINT character) {
  WindowSystem& system = WindowSystem::Instance();
  // Typing is ignored while a mouse button is held, so the text does not change in the middle of a
  // drag.
  if (system.IsKeyDown(kLeftButtonKey) || system.IsKeyDown(kRightButtonKey)) return;

  if (character == '\r') {
    // In overwrite mode Enter only steps to the start of the next line; on the last line there is
    // none, so a break is inserted after all.
    if (m_bOverwrite && m_ptCaret.y < GetLineCount() - 1) {
      PlaceCaret(CPoint(0, m_ptCaret.y + 1));
      return;
    }
    if (!m_pTextBuffer) return;
    m_pTextBuffer->OpenUndoGroup(false);
    if (IsEditable()) {
      DeleteSelection();
      // The caret must be on the new line before the group closes, since closing it leads to
      // OnEditOperation, which indents at the caret. That method knows Enter by this exact action
      // and text.
      PlaceCaret(Insert(m_ptCaret, "\r\n", ActionTyping, this));
    }
    m_pTextBuffer->CloseUndoGroup(this);
    return;
  }
  // Control characters (DEL among them: Ctrl+Backspace types it) are never text.
  if (character < 32 || character == 0x7F || character > 255 || !IsEditable()) return;

  m_pTextBuffer->OpenUndoGroup(character != ' ');
  CPoint at = m_ptCaret;
  if (HasSelection()) {
    CPoint start, end;
    GetSelection(start, end);
    // The insertion point is the selection's start. A selection takes the place of overwriting, so
    // no further character is removed behind it.
    at = start;
    DeleteSelection();
  } else if (m_bOverwrite && at.x < GetLineLength(at.y)) {
    m_pTextBuffer->DeleteText(this, at.y, at.x, at.y, at.x + 1, ActionTyping);
  }
  const char text[2] = {static_cast<char>(character), 0};
  PlaceCaret(Insert(at, text, ActionTyping, this));
  m_pTextBuffer->CloseUndoGroup(this);
}

void CCrystalEditView::OnEditOperation(int action, const char* text) {
  // Only a typed line break outside overwrite mode is indented. The insertion below uses another
  // action, so it cannot set off an indent of its own.
  if (!m_bAutoIndent || action != ActionTyping || !text || std::string(text) != "\r\n" || m_bOverwrite) return;
  if (!IsEditable() || m_ptCaret.y <= 0) return;
  const int above = m_ptCaret.y - 1;
  const char* chars = GetLineChars(above);
  const int length = GetLineLength(above);
  int count = 0;
  while (count < length && IsLeadingBlank(chars[count])) ++count;
  if (count == 0) return;
  // Insert takes no length, so the blanks are copied into a terminated string of their own. A line
  // above of "\t  x" gives a tab and two spaces.
  const std::string indent(chars, count);
  const CPoint end = Insert(m_ptCaret, indent.c_str(), ActionAutoIndent, nullptr);
  SetCaretTextPos(end);
  SetAnchor(end);
  SetSelection(end, end);
  ScrollIntoView(end.x, end.y);
}

// ---- Tab and untab ----

void CCrystalEditView::OnEditTab() {
  if (!IsEditable()) return;
  int first = 0, last = 0;
  CPoint start, end;
  GetSelection(start, end);
  if (start.y != end.y) {
    m_pTextBuffer->OpenUndoGroup(false);
    // The result can be ignored, as the lines are known to differ. first and last are set by this
    // call and must not be used before it.
    BlockOfSelection(first, last);
    m_bBatchEdit = true;
    for (int line = first; line <= last; ++line) Insert(CPoint(0, line), "\t", ActionIndent, this);
    m_bBatchEdit = false;
    // Brought up to date once for the whole block, after the batch flag is down again.
    UpdateHorzScrollBar(false);
    m_pTextBuffer->CloseUndoGroup(this);
    return;
  }
  const int length = GetLineLength(m_ptCaret.y);
  if (m_bOverwrite && m_ptCaret.x < length) {
    // At least 1, as the width is a divisor in the next line. With width 4 and column 6 two steps
    // remain; at column 8 it is a full four.
    const int tab = std::max(1, GetTabWidth());
    int steps = tab - GetColumnOfChar(m_ptCaret.y, m_ptCaret.x) % tab;
    const char* chars = GetLineChars(m_ptCaret.y);
    int x = m_ptCaret.x;
    while (steps-- > 0 && x < length) {
      // A tab character reaches the next stop by itself, so the walk ends behind it whatever steps
      // are left.
      if (chars[x++] == '\t') break;
    }
    PlaceCaret(CPoint(x, m_ptCaret.y));
    return;
  }
  m_pTextBuffer->OpenUndoGroup(false);
  DeleteSelection();
  PlaceCaret(Insert(m_ptCaret, "\t", ActionTyping, this));
  m_pTextBuffer->CloseUndoGroup(this);
}

void CCrystalEditView::OnEditUntab() {
  if (!IsEditable()) return;
  CPoint start, end;
  GetSelection(start, end);
  const int tab = std::max(1, GetTabWidth());
  if (start.y != end.y) {
    int first = 0, last = 0;
    m_pTextBuffer->OpenUndoGroup(false);
    BlockOfSelection(first, last);
    m_bBatchEdit = true;
    for (int line = first; line <= last; ++line) {
      const int length = GetLineLength(line);
      const char* chars = GetLineChars(line);
      int count = 0;
      // Takes at most one indent: up to tab spaces, or fewer spaces and the tab character after
      // them. With width 4, "  \tx" loses three characters and six spaces lose four.
      while (count < length && count < tab) {
        if (chars[count] == ' ') {
          ++count;
          continue;
        }
        if (chars[count] == '\t') ++count;
        break;
      }
      if (count > 0) m_pTextBuffer->DeleteText(this, line, 0, line, count, ActionIndent);
    }
    m_bBatchEdit = false;
    UpdateHorzScrollBar(false);
    m_pTextBuffer->CloseUndoGroup(this);
    return;
  }
  // Without a block no text is changed; the caret only goes back to the previous tab stop.
  if (m_ptCaret.x == 0) return;
  const int column = GetColumnOfChar(m_ptCaret.y, m_ptCaret.x);
  int target = tab * (column / tab);
  // On a stop already, so go back one more: with width 4, column 8 leads to 4, and column 6 led
  // there directly.
  if (target == column && target > 0) target -= tab;
  const char* chars = GetLineChars(m_ptCaret.y);
  const int length = GetLineLength(m_ptCaret.y);
  int x = 0, col = 0;
  // Turns the column back into a character index, since one tab character spans several columns.
  // In "\tab" with width 4, target 4 is reached at x = 1. The target is a multiple of the width,
  // so a tab can land on it but not jump past it.
  while (x < length && col < target) {
    col = chars[x] == '\t' ? (col / tab + 1) * tab : col + 1;
    ++x;
  }
  PlaceCaret(CPoint(x, m_ptCaret.y));
}

// ---- Deleting ----

void CCrystalEditView::OnEditDelete() {
  if (!IsEditable()) return;
  CPoint start, end;
  GetSelection(start, end);
  // With nothing selected the range is the next character, or at a line's end the whole line
  // break, which joins the next line on. At the end of the text nothing happens.
  if (start == end) {
    if (end.x < GetLineLength(end.y)) {
      ++end.x;
    } else if (end.y < GetLineCount() - 1) {
      end = CPoint(0, end.y + 1);
    } else {
      return;
    }
  }
  PlaceCaret(start);
  Delete(start, end, ActionDelete);
}

void CCrystalEditView::OnEditDeleteBack() {
  if (HasSelection()) {
    OnEditDelete();
    return;
  }
  if (!IsEditable()) return;
  const CPoint old = m_ptCaret;
  CPoint to = old;
  if (to.x > 0) {
    --to.x;
  } else if (to.y > 0) {
    // At column 0 the range runs from the end of the line above, so the break between the two
    // lines goes.
    to = CPoint(GetLineLength(to.y - 1), to.y - 1);
  }
  PlaceCaret(to);
  // At the start of the text both positions are equal and nothing is deleted.
  if (!(to == old)) Delete(to, old, ActionBackspace);
}

void CCrystalEditView::OnEditDeleteWordRight() {
  MoveWordRight(true);
  OnEditDelete();
}

void CCrystalEditView::OnEditDeleteWordLeft() {
  MoveWordLeft(true);
  OnEditDelete();
}

void CCrystalEditView::OnEditDeleteLine() {
  MoveLineStart(false);
  MoveLineEnd(true);
  // Extends the selection over the line break as well, so the following line moves up instead of
  // leaving an empty one.
  MoveRight(true);
  OnEditDelete();
}

// ---- Duplicate, cut, paste ----

void CCrystalEditView::OnEditDuplicate() {
  if (!IsEditable()) return;
  m_pTextBuffer->OpenUndoGroup(false);
  if (!HasSelection()) {
    const int line = m_ptCaret.y;
    const int x = m_ptCaret.x;
    // The break goes in front of the copy and the insertion is at the line's end, so this also
    // works on a last line that has no break. The caret keeps its column on the copy.
    const std::string text = "\r\n" + std::string(GetLineChars(line), GetLineLength(line));
    Insert(CPoint(GetLineLength(line), line), text.c_str(), ActionPaste, this);
    PlaceCaret(CPoint(x, line + 1));
  } else {
    CPoint start, end;
    GetSelection(start, end);
    CString text;
    GetText(start, end, text);
    // The copy goes in behind the selection and becomes the new selection, so repeating the
    // command adds one more copy after it.
    const CPoint to = Insert(end, text, ActionPaste, this);
    SetAnchor(to);
    SetSelection(end, to);
    SetCaretTextPos(to);
    ScrollIntoView(to.x, to.y);
  }
  m_pTextBuffer->CloseUndoGroup(this);
}

void CCrystalEditView::OnEditPaste() {
  if (!IsEditable()) return;
  // The group ties the removal of the selection and the insertion together for undo.
  m_pTextBuffer->OpenUndoGroup(false);
  DeleteSelection();
  CString text;
  if (GetFromClipboard(text) && !text.IsEmpty()) PlaceCaret(Insert(m_ptCaret, text, ActionPaste, this));
  m_pTextBuffer->CloseUndoGroup(this);
}

void CCrystalEditView::OnEditCut() { CutSelection(); }

void CCrystalEditView::OnUpdateEditCut(CCmdUI* cmdUI) { cmdUI->Enable(HasSelection()); }

void CCrystalEditView::OnUpdateEditPaste(CCmdUI* cmdUI) { cmdUI->Enable(HasClipboardText()); }

// ---- Modes, undo and redo ----

void CCrystalEditView::OnEditToggleOverwrite() { m_bOverwrite = !m_bOverwrite; }

void CCrystalEditView::OnUpdateEditToggleOverwrite(CCmdUI* cmdUI) { cmdUI->SetCheck(m_bOverwrite); }

void CCrystalEditView::OnUpdateEditUndo(CCmdUI* cmdUI) {
  const bool can = m_pTextBuffer && m_pTextBuffer->CanUndo();
  cmdUI->Enable(can);
  // Only menu items get the describing text; other command elements are just enabled or disabled.
  if (!cmdUI->m_bMenuItem) return;
  if (can) {
    CString what;
    m_pTextBuffer->DescribeUndo(what);
    cmdUI->SetText(FormatWithOne(3301, what.GetString()).c_str());
  } else {
    cmdUI->SetText(LoadResString(3303).c_str());
  }
}

void CCrystalEditView::OnUpdateEditRedo(CCmdUI* cmdUI) {
  const bool can = m_pTextBuffer && m_pTextBuffer->CanRedo();
  cmdUI->Enable(can);
  if (!cmdUI->m_bMenuItem) return;
  if (can) {
    CString what;
    m_pTextBuffer->DescribeRedo(what);
    cmdUI->SetText(FormatWithOne(3302, what.GetString()).c_str());
  } else {
    cmdUI->SetText(LoadResString(3304).c_str());
  }
}

void CCrystalEditView::OnEditUndo() {
  if (!m_pTextBuffer || !m_pTextBuffer->CanUndo()) return;
  CPoint caret;
  // The buffer supplies the caret position, which is used only when the undo succeeded. Placing
  // the caret also drops the selection.
  if (m_pTextBuffer->Undo(caret)) PlaceCaret(caret);
}

void CCrystalEditView::OnEditRedo() {
  if (!m_pTextBuffer || !m_pTextBuffer->CanRedo()) return;
  CPoint caret;
  if (m_pTextBuffer->Redo(caret)) PlaceCaret(caret);
}

// ---- Replace ----

void CCrystalEditView::OnEditReplace() {
  if (!IsEditable()) return;
  CEditReplaceDlg dlg(this);
  dlg.m_bMatchCase = AppProfile::GetInt(kReplaceSection, "MatchCase", 0) != 0;
  dlg.m_bWholeWord = AppProfile::GetInt(kReplaceSection, "WholeWord", 0) != 0;
  dlg.m_sFindText = AppProfile::GetString(kReplaceSection, "FindWhat", "").c_str();
  dlg.m_sReplaceText = AppProfile::GetString(kReplaceSection, "ReplaceWith", "").c_str();
  if (HasSelection()) {
    CPoint start, end;
    GetSelection(start, end);
    m_ptReplaceSelStart = start;
    m_ptReplaceSelEnd = end;
    // From here until the dialog closes UpdateView keeps the two saved ends in step with the
    // replacements.
    m_bReplaceSelSaved = true;
    dlg.m_nScope = 0;
    // A selection within one line supplies the text to find, in place of the stored one, and
    // starts with scope 1 as if nothing were selected. One over several lines keeps the stored
    // text and starts with scope 0.
    if (start.y == end.y) {
      dlg.m_sFindText = CString(GetLineChars(start.y) + start.x, end.x - start.x);
      dlg.m_nScope = 1;
    }
    dlg.m_ptSearchFrom = start;
    dlg.m_ptBlockBegin = start;
    dlg.m_ptBlockEnd = end;
    dlg.m_bScopeChoice = true;
  } else {
    dlg.m_nScope = 1;
    dlg.m_ptSearchFrom = m_ptCaret;
    dlg.m_bScopeChoice = false;
  }
  RunViewDialog(dlg);
  if (m_bReplaceSelSaved) {
    // The dialog's own selecting of matches has replaced the user's selection, so the tracked
    // block is put back.
    SetSelection(m_ptReplaceSelStart, m_ptReplaceSelEnd);
    m_bReplaceSelSaved = false;
  }
  // Stored however the dialog was closed, since its result is not looked at.
  AppProfile::WriteInt(kReplaceSection, "MatchCase", dlg.m_bMatchCase ? 1 : 0);
  AppProfile::WriteInt(kReplaceSection, "WholeWord", dlg.m_bWholeWord ? 1 : 0);
  AppProfile::WriteString(kReplaceSection, "FindWhat", dlg.m_sFindText.GetString());
  AppProfile::WriteString(kReplaceSection, "ReplaceWith", dlg.m_sReplaceText.GetString());
}
