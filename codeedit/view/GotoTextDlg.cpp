/*
 * Turns a typed line number into a caret position in the view. OnOK reads the field, parses it
 * strictly, clamps it to the lines the view has and selects an empty range there. Input that does
 * not parse leaves the dialog open for another try.
 */
#include "codeedit/view/GotoTextDlg.h"

#include <climits>

#include "codeedit/view/TextDialogSupport.h"
#include "platform/base/StringTable.h"
#include "platform/ui/controls/EditControl.h"
#include "platform/ui/dialogs/MessageBox.h"

TW_SHOWN_TEXT(3316);

namespace {
enum : UINT { IDC_LINE_NUMBER = 3212 };
}  // namespace

CGotoTextDlg::CGotoTextDlg(ITextSearchTarget* view)
    : CDialog(IDD_GOTO_LINE, view ? view->GetSearchWindow() : nullptr), m_pView(view) {
  RegisterTextDialogTemplates();
}

void CGotoTextDlg::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_LINE_NUMBER, m_sLineNumber); }

bool CGotoTextDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  EnableDlgItem(IDOK, !m_sLineNumber.IsEmpty());
  PlaceBesideView(*this, m_pView);
  return true;
}

bool CGotoTextDlg::OnCommand(UINT id, UINT code) {
  if (id == IDC_LINE_NUMBER && code == EN_CHANGE) {
    // Only emptiness is tested while typing; whether the text is a number is decided in OnOK.
    EnableDlgItem(IDOK, !GetDlgItemText(IDC_LINE_NUMBER).IsEmpty());
    return true;
  }
  return CDialog::OnCommand(id, code);
}

bool CGotoTextDlg::ParseLineNumber(const char* text, int* number) {
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') return false;
  // Accumulated with saturation: a number too long for an int is the largest (or smallest) one.
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // The cap is one above INT_MAX so that INT_MIN stays reachable: "-99999999999" gives
    // -2147483648, while the same digits unsigned give 2147483647. Capping after each digit also
    // keeps the multiplication by 10 within long long.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (*p != 0) return false;
  value = negative ? -value : value;
  *number = static_cast<int>(value > INT_MAX ? INT_MAX : value);
  return true;
}

void CGotoTextDlg::OnOK() {
  if (!UpdateData(true)) return;
  int number = 0;
  if (!ParseLineNumber(m_sLineNumber, &number)) {
    ShowTextMessage(3316, {m_sLineNumber.str()}, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const int count = m_pView ? m_pView->GetLineCount() : 0;
  if (number > count) number = count;
  const int line = number - 1 < 0 ? 0 : number - 1;
  if (m_pView) m_pView->SelectFound(CPoint(0, line), 0);
  EndDialog(IDOK);
}

void CGotoTextDlg::OnCancel() {
  UpdateData(true);
  CDialog::OnCancel();
}
