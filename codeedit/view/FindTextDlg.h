#pragma once
// The find dialog (template 3103): search text, direction, match case and whole word; OK searches
// through the view and closes on a match, else shows the not-found message and stays open.
#include "codeedit/text/TextSearchTarget.h"
#include "platform/mfc/CString.h"
#include "platform/ui/dialogs/Dialog.h"

class CFindTextDlg : public CDialog {
 public:
  explicit CFindTextDlg(ITextSearchTarget* view);
  // IDOK or IDCANCEL; the members hold what was typed after either.
  int DoModal() override { return CDialog::DoModal(); }

  ITextSearchTarget* m_pView;
  CPoint m_ptSearchFrom;
  int m_nDirection = 1;  // 0 up, 1 down
  bool m_bMatchCase = false;
  CString m_sText;
  bool m_bWholeWord = false;

  bool OnInitDialog() override;
  void OnOK() override;
  // Keeps what was typed (the caller stores it) and closes.
  void OnCancel() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnCommand(UINT id, UINT code) override;
};
