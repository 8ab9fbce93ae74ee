#pragma once
// The trigger-limit dialog: one box chooses how deep triggers and value requests may re-enter a
// link (ticked: the usual limit; unticked: the extended limit, mode 1). OK stores the mode as the
// application setting and hands it to the running engine at once.
#include "platform/ui/dialogs/Dialog.h"

class CSynth;

enum : UINT { IDD_TRIGGER_LIMIT = 7300, IDC_TRIGGER_LIMIT_OFF = 7301 };

class CTriggerLimitDlg : public CDialog {
 public:
  explicit CTriggerLimitDlg(Window* parent);
  CSynth* m_engine = nullptr;
  int32_t m_mode = 1;
  int32_t m_highLimitOff = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
};

// Runs the dialog for an engine (may be null); the schematic window's Ctrl+Shift+Alt+T.
int RunTriggerLimitDialog(CSynth* engine, Window* parent);
