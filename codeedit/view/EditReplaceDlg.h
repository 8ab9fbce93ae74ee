#pragma once
// The replace dialog (template 3104): search and replacement texts, match case, whole word and the
// scope (the saved block or the whole text). Find next, replace and replace all work through the
// edit view's search and ReplaceSelection; replace all reports how many it replaced.
#include "platform/base/Geometry.h"
#include "platform/mfc/CString.h"
#include "platform/ui/dialogs/Dialog.h"

class CCrystalEditView;

class CEditReplaceDlg : public CDialog {
 public:
  explicit CEditReplaceDlg(CCrystalEditView* view);

  CCrystalEditView* m_pView;
  bool m_bFound = false;
  CPoint m_ptFoundAt;
  bool m_bScopeChoice = true;
  CPoint m_ptSearchFrom;
  CPoint m_ptBlockBegin, m_ptBlockEnd;
  bool m_bMatchCase = false;
  bool m_bWholeWord = false;
  CString m_sFindText;
  CString m_sReplaceText;
  int m_nScope = -1;  // 0 in the block, 1 the whole text

  bool OnInitDialog() override;
  // Keeps what was typed (the caller stores it) and closes.
  void OnCancel() override;
  // Selects the next match from m_ptFoundAt; false when there is none.
  bool FindNextMatch();
  void OnFindNext();
  void OnReplace();
  void OnReplaceAll();
  // How many replacements the last replace all made.
  int GetLastReplaceCount() const { return m_nLastCount; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnCommand(UINT id, UINT code) override;

 private:
  // Replaces the selected match and moves the block and the search position past it.
  void ReplaceFound();
  int m_nLastCount = 0;
};
