/*
 * Runs a module's plug-in export without a user at the dialogs. The words after the folder become
 * control values of one queued dialog answer, and two recorders stand in for the message boxes and
 * dialogs while the export function runs. Both recorders must exist before that call, since their
 * logs supply the reason text when nothing was written. Afterwards the VST2 targets are looked up
 * on disk to fill the result.
 */
#include "tools/schemfile/ScriptedExport.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "editor/dialogs/ExportDialogTemplates.h"
#include "editor/dialogs/ExportPlugin.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/ModalDialog.h"
#include "plugin/base/AppSettings.h"
#include "plugin/base/FileOperations.h"
#include "plugin/export/Vst2TemplateLookup.h"

ScriptedExportResult RunScriptedExport(CInstCustom* module, const std::vector<std::string>& args,
                                       Window* parent) {
  ScriptedExportResult result;
  if (args.empty()) {
    result.reason = "usage: export FOLDER [ID=VALUE]...";
    return result;
  }
  // Made absolute so the dialog's folder does not hang on the working directory: with /home/a
  // current, "out/../x" becomes "/home/a/x".
  const std::string folder = std::filesystem::absolute(args[0]).lexically_normal().string();
  TemplateDialogAnswer answer;
  for (size_t i = 1; i < args.size(); ++i) {
    const size_t eq = args[i].find('=');
    char* end = nullptr;
    const long id = eq == std::string::npos ? -1 : std::strtol(args[i].c_str(), &end, 10);
    // The number must end exactly at the '=': "12=abc" gives id 12, while "12x=1" stops early and
    // "=1" yields id 0, so both are refused.
    if (eq == std::string::npos || end != args[i].c_str() + eq || id <= 0 || id > 0xFFFF) {
      result.reason = "bad answer " + args[i] + " (ID=VALUE)";
      return result;
    }
    answer.values[static_cast<int>(id)] = args[i].substr(eq + 1);
  }
  // The shown page's records: 64-bit on into the folder, 32-bit off, unless the line says otherwise.
  const bool vst3 = answer.values.count(IDC_EXPORT_TABS) && answer.values[IDC_EXPORT_TABS] == "1";
  const std::map<int, std::string> defaults =
      vst3 ? std::map<int, std::string>{{Vst3Ctl::kExport32, "0"}, {Vst3Ctl::kExport64, "1"}, {Vst3Ctl::kFolder64, folder}}
           : std::map<int, std::string>{{Vst2Ctl::kExport32, "0"}, {Vst2Ctl::kExport64, "1"}, {Vst2Ctl::kFolder64, folder}};
  // insert leaves keys that are already there, so an ID=VALUE from the line wins over the default
  // for the same control.
  answer.values.insert(defaults.begin(), defaults.end());
  answer.button = vst3 ? int{Vst3Ctl::kExport} : int{Vst2Ctl::kExport};

  MessageBoxRecorder boxes;
  ModalDialogRecorder recorder;
  recorder.QueueAnswer(answer);
  recorder.SetFallbackAnswer(TemplateDialogAnswer{});
  const bool ok = ExportVstPluginOf(module, parent);
  const CAppSettings& app = CAppSettings::Instance();
  // Record 0 is the 32-bit plug-in and record 1 the 64-bit one, whose file name carries " (64)".
  for (int i = 0; i < 2 && ok && !vst3; ++i) {
    const CVstExportSettings& record = app.m_vstExport[static_cast<size_t>(i)];
    const CString path = record.GetTargetPath(i == 0 ? "" : " (64)");
    if (record.m_export && FileExists(FindVst2Template(i == 1)) && FileExists(path)) result.written.push_back(path.str());
  }
  result.ok = ok && !result.written.empty();
  if (!result.ok) {
    std::string why;
    for (const std::string& r : recorder.Refused()) why += (why.empty() ? "" : ", ") + r;
    for (const std::string& t : boxes.Texts()) why += (why.empty() ? "" : "; ") + t;
    result.reason = "nothing was exported" + (why.empty() ? std::string() : ": " + why);
  }
  return result;
}
