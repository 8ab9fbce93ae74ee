#pragma once
// The go-to-line dialog (template 3105): a line number; OK puts the caret at the start of that
// line (clamped to the text) or shows the not-a-number message and stays open.
#include "codeedit/text/TextSearchTarget.h"
#include "platform/mfc/CString.h"
#include "platform/ui/dialogs/Dialog.h"

class CGotoTextDlg : public CDialog {
 public:
  explicit CGotoTextDlg(ITextSearchTarget* view);
  int DoModal() override { return CDialog::DoModal(); }

  ITextSearchTarget* m_pView;
  CString m_sLineNumber;

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // Reads a decimal line number: leading white space and a sign, then digits, nothing after them.
  // Numbers beyond the int range saturate. False when there are no digits or characters remain.
  static bool ParseLineNumber(const char* text, int* number);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnCommand(UINT id, UINT code) override;
};
