#include "editor/dialogs/ExportProgram.h"

#include <utility>
#include <vector>

#include "editor/dialogs/DllWarningDlg.h"
#include "editor/dialogs/ExportExecutableDlg.h"
#include "editor/dialogs/ExportPlugin.h"
#include "editor/view/SchematicFocusGrab.h"
#include "engine/modules/InstCustom.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/window/WindowsTimer.h"
#include "plugin/base/AppSettings.h"

namespace {

constexpr unsigned kProgramTargetLocked = 19205;  // the path cannot be replaced

bool ExportExeHandler(CInstCustom* module, Window* parent) { return ExportExecutableOf(module, parent); }

}  // namespace

bool CheckExeTarget(const CString& path, Window* parent) { return CheckExportTarget(path, kProgramTargetLocked, parent); }

bool ExportExecutableOf(CInstCustom* module, Window* parent) {
  if (!module) return false;
  // No component timer runs while the dialog is up and the program is written.
  CWindowsTimersBusyScope hold;
  {
    CExportExecutableDlg dialog(module, parent);
    if (dialog.DoModal() != IDOK) return false;
  }
  ShowRequiredDllWarnings(module, parent);

  // The dialog left its records in the application settings.
  const CExeExportPair& records = CAppSettings::Instance().m_exeExport;
  const CString paths[2] = {records[0].GetTargetPath(""), records[1].GetTargetPath(" (64)")};
  const bool wanted[2] = {records[0].m_export, records[1].m_export};
  if (!wanted[0] && !wanted[1]) return false;
  for (int i = 0; i < 2; ++i)
    if (wanted[i] && !CheckExeTarget(paths[i], parent)) return false;

  // While writing, the schematic window leaves the focus alone and the wait cursor shows.
  CSchematicFocusGrabHold noFocusGrab;
  CWaitCursor wait;
  // This system has no program template: every enabled record is named once, nothing is written.
  std::vector<std::pair<const char*, CString>> lacking;
  for (int i = 0; i < 2; ++i)
    if (wanted[i]) lacking.emplace_back(i == 0 ? "Program 32-bit" : "Program 64-bit", paths[i]);
  WarnMissingTemplates(lacking);
  return false;
}

void InstallProgramExport() { CInstCustom::SetExeExportHandler(&ExportExeHandler); }
