#pragma once
// The go-to-line dialog (template 3105): a line number; OK puts the caret at the start of that
// line (clamped to the text) or shows the not-a-number message and stays open.
#include "codeedit/TextSearchTarget.h"
#include "platform/mfc/CString.h"

class CGotoTextDlg {
 public:
  explicit CGotoTextDlg(ITextSearchTarget* view) : m_pView(view) {}
  int DoModal();

  ITextSearchTarget* m_pView;
  CString m_sLineNumber;
};
