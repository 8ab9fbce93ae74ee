#pragma once
// Dialog data exchange: moves values between a dialog's controls and its members in either
// direction. A value that cannot be read back (a number field holding no number) tells the user,
// puts the focus on the control and fails the whole transfer.
#include "platform/mfc/CString.h"
#include "platform/ui/window/WindowMessages.h"

class CDialog;

class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  // The control of an id (remembered as the one to focus when the transfer fails); a missing
  // control fails the transfer.
  Window* PrepareCtrl(UINT id);
  // Ends the transfer as failed.
  [[noreturn]] void Fail();

  CDialog* m_pDlgWnd;
  bool m_bSaveAndValidate;  // true: controls to members
  Window* m_lastControl = nullptr;
};

// Thrown by Fail; UpdateData catches it.
struct DataExchangeFailure {};

void DDX_Text(CDataExchange* dx, UINT id, CString& value);
void DDX_Text(CDataExchange* dx, UINT id, int& value);
void DDX_Check(CDataExchange* dx, UINT id, bool& value);
// id is the first radio button of a group: the index of the checked one, -1 when none is.
void DDX_Radio(CDataExchange* dx, UINT id, int& value);
// A combo box's chosen index (-1: none).
void DDX_CBIndex(CDataExchange* dx, UINT id, int& value);
