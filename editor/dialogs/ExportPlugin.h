#pragma once
// The plug-in export of a module as the schematic editor runs it: timers held, the export dialog,
// the optional-library warnings, the target checks, then each enabled record written from its
// template with a progress window. Records whose template this system lacks (32-bit hosts, VST 3)
// are named in one message and nothing is written for them. A message confirms the files written,
// or says why nothing was.
#include <utility>
#include <vector>

#include "platform/mfc/CString.h"

class CInstCustom;
class Window;

// True when every record that had a template was written (and at least one was).
bool ExportVstPluginOf(CInstCustom* module, Window* parent);

// Before a plug-in is written: true when no file is there; for an existing writable file the
// overwrite question's answer; otherwise a warning naming the path, and false.
bool CheckPluginTarget(const CString& path, Window* parent = nullptr);
// The same check with the warning of a text id (its "%s" becomes the path).
bool CheckExportTarget(const CString& path, unsigned lockedTextId, Window* parent);

// One warning naming the records this system has no template for, as "LABEL (PATH), ...", and that
// nothing was written for them; nothing when there are none.
void WarnMissingTemplates(const std::vector<std::pair<const char*, CString>>& records);

// Makes CInstCustom::ExportVstPlugin run ExportVstPluginOf (the editor's start-up calls it).
void InstallVstExport();
