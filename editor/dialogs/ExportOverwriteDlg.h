#pragma once
// The question before an export replaces a file, and the progress window an export shows while it
// writes.
#include "editor/dialogs/ExportDialogTemplates.h"
#include "engine/moduletypes/SaveProgress.h"
#include "platform/ui/dialogs/Dialog.h"

class CSynth;

class COverwriteFileDlg : public CDialog {
 public:
  COverwriteFileDlg(const CString& path, Window* parent);
  CString m_path;
  int m_dontAskAgain = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};

// True when the file may be written: at once while "Warn Overwrites" is off; otherwise the
// question's answer, and a ticked "don't ask again" with OK turns the warning off.
bool ConfirmOverwriteFile(const CString& path, Window* parent = nullptr);

// Modeless: the status text, a bar that the engine's progress record moves, and Cancel, which
// sets the record's cancel flag.
class CProgressDlg : public CDialog, public IProgressView {
 public:
  CProgressDlg(CSynth* engine, Window* parent);
  ~CProgressDlg() override;
  void SetStatus(const CString& text);

  void SetRange32(int32_t low, int32_t high) override;
  void SetPos(int32_t position) override;
  bool PumpWaitingMessage() override;

 protected:
  void OnCancel() override;

 private:
  CSynth* m_engine;
};
