#pragma once
// A module's plug-in export as the tools' scripts run it (`export FOLDER [ID=VALUE]...`): the
// editor's export road with the test recorder answering its dialogs. The export dialog gets the
// 64-bit record on (the 32-bit one off) with FOLDER as its folder, then each ID=VALUE (an edit's
// text, a box's 0/1, a combo or tab index), then its page's export button; every later question
// (overwrite, library warnings) is answered OK. The template library is found as every export
// finds it (plugin/export/Vst2TemplateLookup.h).
#include <string>
#include <vector>

class CInstCustom;
class Window;

struct ScriptedExportResult {
  bool ok = false;
  std::vector<std::string> written;  // the plug-in files written
  std::string reason;                // why not, when !ok
};

// args: FOLDER then ID=VALUE words. Runs on the UI thread of a running UI loop.
ScriptedExportResult RunScriptedExport(CInstCustom* module, const std::vector<std::string>& args,
                                       Window* parent = nullptr);
