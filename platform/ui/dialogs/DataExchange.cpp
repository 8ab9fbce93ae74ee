/*
 * Moves single values between dialog controls and variables, in the direction set by
 * m_bSaveAndValidate. Each DDX function first gets its control from PrepareCtrl, then either reads
 * it into the variable or writes the variable to it. Failure is an exception, so it leaves the DDX
 * function at once and skips the exchanges after it, while variables read earlier keep their new
 * values.
 */
#include "platform/ui/dialogs/DataExchange.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/controls/DialogButton.h"
#include "platform/ui/controls/DialogControls.h"
#include "platform/ui/dialogs/MessageBox.h"

Window* CDataExchange::PrepareCtrl(UINT id) {
  Window* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
  // Fail throws, so for a missing control m_lastControl still names the one prepared before it.
  if (!control) Fail();
  m_lastControl = control;
  return control;
}

void CDataExchange::Fail() { throw DataExchangeFailure{}; }

void DDX_Text(CDataExchange* dx, UINT id, CString& value) {
  Window* control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = CDialog::GetWindowText(control);
  } else {
    CDialog::SetWindowText(control, value);
  }
}

void DDX_Text(CDataExchange* dx, UINT id, int& value) {
  Window* control = dx->PrepareCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    CDialog::SetWindowText(control, CString(std::to_string(value)));
    return;
  }
  const CString text = CDialog::GetWindowText(control);
  const char* begin = text.GetString();
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  const long number = std::strtol(begin, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // Leftover text such as the "abc" in "12abc" is refused. The explicit bounds matter where long
  // is 64 bits: 3000000000 parses there without ERANGE but does not fit an int.
  if (end == begin || *end != 0 || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) {
    AfxMessageBox("Please enter an integer.", MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
  }
  value = static_cast<int>(number);
}

void DDX_Check(CDataExchange* dx, UINT id, bool& value) {
  Window* control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    // Any state other than BST_CHECKED reads as false.
    value = control->SendMessage(BM_GETCHECK) == BST_CHECKED;
  } else {
    control->SendMessage(BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED);
  }
}

void DDX_Radio(CDataExchange* dx, UINT id, int& value) {
  Window* first = dx->PrepareCtrl(id);
  // The group: consecutive radio buttons from the first up to the next group start.
  const std::vector<Window*>& siblings = first->GetParent()->GetChildren();
  std::vector<Window*> group;
  bool started = false;
  for (Window* w : siblings) {
    DialogButton* b = DialogButtonOf(w);
    if (w == first) started = true;
    if (!started) continue;
    // The first control is exempt, since it normally carries the group start itself. After it, a
    // sibling that is no radio button, or one that starts a group, ends the run: radios A, B, C
    // with a group start on C give the group A, B.
    if (w != first && (!b || b->StartsGroup() || b->Kind() != DialogItemKind::RadioButton)) break;
    if (b && b->Kind() == DialogItemKind::RadioButton) group.push_back(w);
  }
  if (dx->m_bSaveAndValidate) {
    // Stays -1 when no button is checked; if several are, the last one wins.
    value = -1;
    for (size_t i = 0; i < group.size(); ++i) {
      if (group[i]->SendMessage(BM_GETCHECK) == BST_CHECKED) value = static_cast<int>(i);
    }
  } else {
    // A value matching no index, such as -1, unchecks the whole group.
    for (size_t i = 0; i < group.size(); ++i)
      group[i]->SendMessage(BM_SETCHECK, static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
  }
}

void DDX_CBIndex(CDataExchange* dx, UINT id, int& value) {
  Window* combo = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(combo->SendMessage(CB_GETCURSEL));
  else
    combo->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(value));
}
