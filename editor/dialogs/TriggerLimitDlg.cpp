/*
 * Lets the user switch the trigger limit mode with one check box. The dialog starts from the
 * application settings; OK writes the mode back there and hands it to the engine's runtime context
 * when there is one. Cancel leaves both alone.
 */
#include "editor/dialogs/TriggerLimitDlg.h"

#include <mutex>

#include "engine/component/RuntimeContext.h"
#include "engine/synth/Synth.h"
#include "plugin/base/AppSettings.h"

namespace {

void RegisterTriggerLimitTemplate() {
  static std::once_flag once;
  // Registers the template once per process, however many dialogs are constructed.
  std::call_once(once, [] {
    DialogTemplate t;
    t.caption = "Trigger Limit";
    t.size = CSize(380, 120);
    t.items = {
        {DialogItemKind::DefPushButton, IDOK, "OK", CRect(190, 82, 270, 108)},
        {DialogItemKind::PushButton, IDCANCEL, "Cancel", CRect(280, 82, 368, 108)},
        {DialogItemKind::CheckBox, IDC_TRIGGER_LIMIT_OFF, "Stop re-entering triggers after 20 levels", CRect(12, 14, 368, 34)},
        {DialogItemKind::Static, IDC_STATIC, "Unticked, links may re-enter up to 1000 levels deep.", CRect(30, 40, 368, 60)},
    };
    RegisterDialogTemplate(IDD_TRIGGER_LIMIT, t);
  });
}

}  // namespace

CTriggerLimitDlg::CTriggerLimitDlg(Window* parent) : CDialog(IDD_TRIGGER_LIMIT, parent) { RegisterTriggerLimitTemplate(); }

bool CTriggerLimitDlg::OnInitDialog() {
  m_mode = CAppSettings::Instance().m_triggerLimit;
  // Must precede the base call, so that the box is filled from the loaded mode.
  m_highLimitOff = m_mode != 1 ? 1 : 0;
  return CDialog::OnInitDialog();
}

void CTriggerLimitDlg::DoDataExchange(CDataExchange* dx) {
  bool ticked = m_highLimitOff != 0;
  DDX_Check(dx, IDC_TRIGGER_LIMIT_OFF, ticked);
  if (dx->m_bSaveAndValidate) m_highLimitOff = ticked ? 1 : 0;
}

void CTriggerLimitDlg::OnOK() {
  if (!UpdateData(true)) return;
  m_mode = m_highLimitOff ? 1000 : 1;
  CAppSettings::Instance().m_triggerLimit = m_mode;
  // Without an engine or a context only the setting changes.
  if (m_engine) {
    if (CRuntimeContext* context = m_engine->GetRuntimeContext()) context->SetTriggerLimitMode(m_mode);
  }
  EndDialog(IDOK);
}

int RunTriggerLimitDialog(CSynth* engine, Window* parent) {
  CTriggerLimitDlg dialog(parent);
  dialog.m_engine = engine;
  return dialog.DoModal();
}
