#include "editor/dialogs/ExportPlugin.h"

#include <unistd.h>

#include <vector>

#include "editor/dialogs/DllWarningDlg.h"
#include "editor/dialogs/ExportOverwriteDlg.h"
#include "editor/dialogs/ExportVstDlg.h"
#include "editor/view/SchematicFocusGrab.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "platform/base/StringTable.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/WindowsTimer.h"
#include "plugin/base/AppSettings.h"
#include "plugin/base/FileOperations.h"
#include "plugin/base/Folders.h"
#include "plugin/export/ModuleExportSource.h"
#include "plugin/export/Vst2Export.h"
#include "plugin/export/Vst2TemplateLookup.h"

namespace {

constexpr unsigned kExportProgressText = 19198;  // "Saving plug-in..."
constexpr unsigned kPluginTargetLocked = 19206;  // the path cannot be replaced

CString FormatWithPath(unsigned id, const CString& path) {
  std::string text = LoadResString(id);
  const size_t at = text.find("%s");
  if (at == std::string::npos) return CString((text + " " + path.str()).c_str());
  text.replace(at, 2, path.str());
  return CString(text.c_str());
}

// One record of the export: its label in messages, target, template and whether it is wanted.
struct ExportTarget {
  const char* label;
  CString path;
  CString templatePath;
  bool wanted = false;
  bool HasTemplate() const { return !templatePath.IsEmpty() && FileExists(templatePath); }
};

bool WriteOneVst2(CInstCustom* module, const ExportTarget& target, const CVstExportSettings& settings, Window* parent) {
  CSynth* synth = module->GetSynth();
  SchematicStatistics stats;
  if (synth) synth->CountSchematic(stats, false, false);
  CSaveProgress progress(synth, std::max(1, stats.modules));
  CProgressDlg window(synth, parent);
  if (window.Create()) {
    window.SetStatus(CString(LoadResString(kExportProgressText).c_str()));
    progress.AttachWindow(&window);
  }
  CModuleExportSource source(synth, module);
  const ExportResult result = WriteVst2Plugin(target.path, source, settings, target.templatePath);
  progress.AttachWindow(nullptr);
  progress.Finish();
  return result == ExportResult::Written;
}

bool ExportVstHandler(CInstCustom* module, Window* parent) { return ExportVstPluginOf(module, parent); }

}  // namespace

bool CheckExportTarget(const CString& path, unsigned lockedTextId, Window* parent) {
  if (!FileExists(path)) return true;
  if (::access(path.GetString(), W_OK) == 0) return ConfirmOverwriteFile(path, parent);
  AfxMessageBox(FormatWithPath(lockedTextId, path), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

bool CheckPluginTarget(const CString& path, Window* parent) { return CheckExportTarget(path, kPluginTargetLocked, parent); }

void WarnMissingTemplates(const std::vector<std::pair<const char*, CString>>& records) {
  if (records.empty()) return;
  CString names;
  for (const auto& [label, path] : records) names += CString(names.IsEmpty() ? "" : ", ") + label + " (" + path + ")";
  AfxMessageBox("This system has no template for " + names + "; nothing was written for it.", MB_OK | MB_ICONWARNING);
}

bool ExportVstPluginOf(CInstCustom* module, Window* parent) {
  if (!module) return false;
  // No component timer runs while the dialogs are up and the plug-in is written.
  CWindowsTimersBusyScope hold;
  CExportVst dialog(module, parent);
  if (dialog.DoModal() != IDOK) return false;
  ShowRequiredDllWarnings(module, parent);

  const CAppSettings& app = CAppSettings::Instance();
  ExportTarget targets[2];
  const bool vst3 = dialog.GetExportKind() == 3;
  for (int i = 0; i < 2; ++i) {
    ExportTarget& t = targets[i];
    const CString suffix = i == 0 ? "" : " (64)";
    if (vst3) {
      t.label = i == 0 ? "VST3 32-bit" : "VST3 64-bit";
      t.path = app.m_vst3Export[static_cast<size_t>(i)].GetTargetPath(suffix);
      t.wanted = app.m_vst3Export[static_cast<size_t>(i)].m_export;
      // No VST 3 template exists on this system.
    } else {
      t.label = i == 0 ? "VST2 32-bit" : "VST2 64-bit";
      t.path = app.m_vstExport[static_cast<size_t>(i)].GetTargetPath(suffix);
      t.wanted = app.m_vstExport[static_cast<size_t>(i)].m_export;
      t.templatePath = FindVst2Template(i == 1);
    }
  }
  if (!targets[0].wanted && !targets[1].wanted) return false;

  // Records without a template are named once; the others are checked before anything is written.
  std::vector<std::pair<const char*, CString>> lacking;
  for (const ExportTarget& t : targets)
    if (t.wanted && !t.HasTemplate()) lacking.emplace_back(t.label, t.path);
  WarnMissingTemplates(lacking);
  std::vector<int> writable;
  for (int i = 0; i < 2; ++i) {
    if (!targets[i].wanted || !targets[i].HasTemplate()) continue;
    if (!CheckPluginTarget(targets[i].path, parent)) return false;
    writable.push_back(i);
  }
  bool written = !writable.empty();
  // While writing, the schematic window leaves the focus alone and the wait cursor shows.
  CSchematicFocusGrabHold noFocusGrab;
  CWaitCursor wait;
  CString done;
  for (int i : writable) {
    // Each word size is written from its own record (32-bit first).
    const bool ok = WriteOneVst2(module, targets[i], app.m_vstExport[static_cast<size_t>(i)], parent);
    if (ok) done += CString(done.IsEmpty() ? "" : "\n") + targets[i].path;
    written = ok && written;
  }
  // What was written is confirmed; a record that failed has said why in its own message.
  if (!done.IsEmpty()) AfxMessageBox("The plug-in was written:\n" + done, MB_OK | MB_ICONINFORMATION);
  return written;
}

void InstallVstExport() { CInstCustom::SetVstExportHandler(&ExportVstHandler); }
