/*
 * Asks before an export replaces a file, and shows the progress of an export while it writes.
 * ConfirmOverwriteFile runs the modal question and carries a ticked box into the application
 * settings, while CProgressDlg passes the engine's range and position on to its bar.
 */
#include "editor/dialogs/ExportOverwriteDlg.h"

#include "platform/ui/controls/DialogControls.h"
#include "platform/ui/window/UiLoop.h"
#include "plugin/base/AppSettings.h"

COverwriteFileDlg::COverwriteFileDlg(const CString& path, Window* parent)
    : CDialog(IDD_OVERWRITE_FILE, parent), m_path(path) {
  RegisterExportDialogTemplates();
}

bool COverwriteFileDlg::OnInitDialog() {
  SetDlgItemText(IDC_OVERWRITE_PATH, m_path);
  return CDialog::OnInitDialog();
}

void COverwriteFileDlg::DoDataExchange(CDataExchange* dx) {
  // The check box exchanges a bool, so the int member passes through a local and changes only when
  // the controls are read.
  bool ticked = m_dontAskAgain > 0;
  DDX_Check(dx, IDC_OVERWRITE_DONT_ASK, ticked);
  if (dx->m_bSaveAndValidate) m_dontAskAgain = ticked ? 1 : 0;
}

bool ConfirmOverwriteFile(const CString& path, Window* parent) {
  CAppSettings& app = CAppSettings::Instance();
  if (!app.m_warnOverwrites) return true;
  COverwriteFileDlg dialog(path, parent);
  const int result = dialog.DoModal();
  // The box was read only when the dialog ended with OK.
  if (result == IDOK && dialog.m_dontAskAgain > 0) app.m_warnOverwrites = false;
  return result == IDOK;
}

CProgressDlg::CProgressDlg(CSynth* engine, Window* parent) : CDialog(IDD_EXPORT_PROGRESS, parent), m_engine(engine) {
  RegisterExportDialogTemplates();
}

CProgressDlg::~CProgressDlg() { DestroyWindow(); }

void CProgressDlg::SetStatus(const CString& text) { SetDlgItemText(IDC_PROGRESS_STATUS, text); }

void CProgressDlg::SetRange32(int32_t low, int32_t high) {
  if (Window* bar = GetDlgItem(IDC_PROGRESS_BAR)) bar->SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), high);
}

void CProgressDlg::SetPos(int32_t position) {
  if (Window* bar = GetDlgItem(IDC_PROGRESS_BAR)) bar->SendMessage(PBM_SETPOS, static_cast<WPARAM>(position));
}

bool CProgressDlg::PumpWaitingMessage() {
  UiLoop& loop = UiLoop::Instance();
  // Without a running loop, or off the UI thread, nothing is pumped and the caller gets false.
  if (!loop.IsRunning() || !loop.IsUiThread()) return false;
  return loop.RunPending(1) > 0;
}

void CProgressDlg::OnCancel() {
  // The cancel flag goes to the engine's progress record first; this dialog is modeless, so its
  // window is destroyed rather than ended with a result.
  if (CSaveProgress* progress = GetSaveProgressOf(m_engine)) progress->Cancel();
  DestroyWindow();
}
