/*
 * Searches a text through ITextSearchTarget from a dialog. The caller's starting values go into
 * the controls, and OnOK reads them back, searches and closes only on a match. Cancelling also
 * reads them back, so the caller can keep them.
 */
#include "codeedit/view/FindTextDlg.h"

#include "codeedit/view/TextDialogSupport.h"
#include "platform/base/StringTable.h"
#include "platform/ui/controls/EditControl.h"
#include "platform/ui/dialogs/MessageBox.h"

TW_SHOWN_TEXT(3300);

CFindTextDlg::CFindTextDlg(ITextSearchTarget* view)
    : CDialog(IDD_FIND_TEXT, view ? view->GetSearchWindow() : nullptr), m_pView(view) {
  RegisterTextDialogTemplates();
}

void CFindTextDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Radio(dx, IDC_DIRECTION_UP, m_nDirection);
  DDX_Check(dx, IDC_MATCH_CASE, m_bMatchCase);
  DDX_Text(dx, IDC_FIND_TEXT, m_sText);
  DDX_Check(dx, IDC_WHOLE_WORD, m_bWholeWord);
}

bool CFindTextDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Sets the button for the initial text; later edits go through OnCommand.
  EnableDlgItem(IDOK, !m_sText.IsEmpty());
  PlaceBesideView(*this, m_pView);
  return true;
}

bool CFindTextDlg::OnCommand(UINT id, UINT code) {
  if (id == IDC_FIND_TEXT && code == EN_CHANGE) {
    EnableDlgItem(IDOK, !GetDlgItemText(IDC_FIND_TEXT).IsEmpty());
    return true;
  }
  return CDialog::OnCommand(id, code);
}

void CFindTextDlg::OnOK() {
  if (!UpdateData(true)) return;
  const unsigned flags = (m_bWholeWord ? FIND_WHOLE_WORD : 0u) | (m_bMatchCase ? FIND_MATCH_CASE : 0u) |
                         (m_nDirection == 0 ? FIND_DIRECTION_UP : 0u);
  CPoint found;
  // A null view counts as a miss.
  if (m_pView && m_pView->FindText(m_sText, m_ptSearchFrom, flags, true, &found)) {
    m_pView->SelectFound(found, m_sText.GetLength());
    EndDialog(IDOK);
    return;
  }
  ShowTextMessage(3300, {m_sText.str()}, MB_OK | MB_ICONINFORMATION);
  // After a miss the next OK searches from the start of the text, not the old position.
  m_ptSearchFrom = CPoint(0, 0);
}

void CFindTextDlg::OnCancel() {
  // The result is ignored, so input that fails to transfer cannot keep the dialog open.
  UpdateData(true);
  CDialog::OnCancel();
}
