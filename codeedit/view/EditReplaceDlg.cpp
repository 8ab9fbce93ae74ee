/*
 * Drives find and replace on an edit view, either in the whole text or in a block. Commands first
 * pull the controls into the members, then search through FindNextMatch, which selects the match
 * in the view and keeps its position in m_ptFoundAt. m_bFound says whether such a match is
 * waiting, and it has to be true before ReplaceFound runs, since that replaces the view's
 * selection. Replacing also moves the block's limits, so later searches stay within the same text.
 */
#include "codeedit/view/EditReplaceDlg.h"

#include <string>

#include "codeedit/view/CrystalEditView.h"
#include "codeedit/view/TextDialogSupport.h"
#include "platform/base/StringTable.h"
#include "platform/ui/controls/EditControl.h"
#include "platform/ui/dialogs/MessageBox.h"

TW_SHOWN_TEXT(3317);
TW_SHOWN_TEXT(3318);

namespace {
bool PositionBefore(const CPoint& a, const CPoint& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }
}  // namespace

CEditReplaceDlg::CEditReplaceDlg(CCrystalEditView* view)
    : CDialog(IDD_EDIT_REPLACE, view ? view->GetSearchWindow() : nullptr), m_pView(view) {
  RegisterTextDialogTemplates();
}

void CEditReplaceDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, IDC_MATCH_CASE, m_bMatchCase);
  DDX_Check(dx, IDC_WHOLE_WORD, m_bWholeWord);
  DDX_Text(dx, IDC_FIND_TEXT, m_sFindText);
  DDX_Text(dx, IDC_REPLACE_TEXT, m_sReplaceText);
  DDX_Radio(dx, IDC_SCOPE_BLOCK, m_nScope);
}

bool CEditReplaceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  EnableDlgItem(IDC_FIND_NEXT, !m_sFindText.IsEmpty());
  EnableDlgItem(IDC_SCOPE_BLOCK, m_bScopeChoice);
  m_bFound = false;
  PlaceBesideView(*this, m_pView);
  return true;
}

bool CEditReplaceDlg::OnCommand(UINT id, UINT code) {
  switch (id) {
    case IDC_FIND_TEXT:
      if (code != EN_CHANGE) break;
      // The control is read directly, because m_sFindText is only refreshed by UpdateData.
      EnableDlgItem(IDC_FIND_NEXT, !GetDlgItemText(IDC_FIND_TEXT).IsEmpty());
      return true;
    case IDC_FIND_NEXT:
      if (UpdateData(true)) OnFindNext();
      return true;
    case IDC_REPLACE:
      if (UpdateData(true)) OnReplace();
      return true;
    case IDC_REPLACE_ALL:
      if (UpdateData(true)) OnReplaceAll();
      return true;
    default:
      break;
  }
  return CDialog::OnCommand(id, code);
}

void CEditReplaceDlg::OnCancel() {
  // Fetches the entries even on cancel, so the members hold what was last typed and chosen.
  UpdateData(true);
  CDialog::OnCancel();
}

bool CEditReplaceDlg::FindNextMatch() {
  const unsigned flags = (m_bWholeWord ? FIND_WHOLE_WORD : 0u) | (m_bMatchCase ? FIND_MATCH_CASE : 0u);
  bool found = false;
  if (m_pView) {
    // Scope 0 is the block, the first button of the radio group; other values search the whole
    // text.
    found = m_nScope != 0
                ? m_pView->FindText(m_sFindText, m_ptFoundAt, flags, true, &m_ptFoundAt)
                : m_pView->FindTextInRange(m_sFindText, m_ptFoundAt, m_ptBlockBegin, m_ptBlockEnd, flags, false,
                                           &m_ptFoundAt);
  }
  if (found) {
    m_pView->SelectFound(m_ptFoundAt, m_sFindText.GetLength());
    return true;
  }
  // After a failure the next search starts over from the beginning of the block or text.
  m_ptSearchFrom = m_nScope == 0 ? m_ptBlockBegin : CPoint(0, 0);
  return false;
}

void CEditReplaceDlg::OnFindNext() {
  if (m_bFound) {
    // One character further on, or the search would find the same match again.
    ++m_ptFoundAt.x;
    m_bFound = FindNextMatch();
    return;
  }
  m_ptFoundAt = m_ptSearchFrom;
  m_bFound = FindNextMatch();
  if (!m_bFound) ShowTextMessage(3300, {m_sFindText.str()}, MB_OK | MB_ICONINFORMATION);
}

void CEditReplaceDlg::ReplaceFound() {
  const CPoint match = m_ptFoundAt;
  m_pView->ReplaceSelection(m_sReplaceText);
  if (m_bScopeChoice) {
    const int delta = m_sReplaceText.GetLength() - m_sFindText.GetLength();
    // A limit behind the match on its line moves with the change in length: replacing "cat" by
    // "tiger" at 4 moves an end at 20 to 22.
    if (m_ptBlockBegin.y == match.y && m_ptBlockBegin.x > match.x) m_ptBlockBegin.x += delta;
    if (m_ptBlockEnd.y == match.y && m_ptBlockEnd.x > match.x) m_ptBlockEnd.x += delta;
  }
  // The next search starts behind the replacement, so it never looks inside it.
  m_ptFoundAt = m_pView->GetCaretTextPos();
}

void CEditReplaceDlg::OnReplace() {
  if (!m_pView) return;
  // With no match waiting, the first press only finds and selects one; the next press replaces it.
  if (!m_bFound) {
    m_ptFoundAt = m_ptSearchFrom;
    m_bFound = FindNextMatch();
    if (!m_bFound) ShowTextMessage(3300, {m_sFindText.str()}, MB_OK | MB_ICONINFORMATION);
    return;
  }
  ReplaceFound();
  m_bFound = FindNextMatch();
}

void CEditReplaceDlg::OnReplaceAll() {
  if (!m_pView) return;
  if (!m_bFound) {
    m_ptFoundAt = m_ptSearchFrom;
    m_bFound = FindNextMatch();
  }
  // A whole-text search wraps: the run ends once a match lies at or behind the first one again,
  // after the search went round. The first match's position follows replacements before it.
  CPoint origin = m_ptFoundAt;
  bool wrapped = false;
  int count = 0;
  while (m_bFound) {
    const CPoint match = m_ptFoundAt;
    ReplaceFound();
    ++count;
    if (wrapped && match.y == origin.y && match.x < origin.x)
      origin.x += m_sReplaceText.GetLength() - m_sFindText.GetLength();
    const CPoint from = m_ptFoundAt;
    m_bFound = FindNextMatch();
    if (!m_bFound || m_nScope == 0) continue;
    if (PositionBefore(m_ptFoundAt, from)) wrapped = true;
    if (wrapped && !PositionBefore(m_ptFoundAt, origin)) m_bFound = false;
  }
  m_nLastCount = count;
  if (count == 0) {
    ShowTextMessage(3300, {m_sFindText.str()}, MB_OK | MB_ICONINFORMATION);
  } else if (count == 1) {
    ShowTextMessage(3317, {m_sFindText.str()}, MB_OK | MB_ICONINFORMATION);
  } else {
    ShowTextMessage(3318, {std::to_string(count), m_sFindText.str()}, MB_OK | MB_ICONINFORMATION);
  }
}
