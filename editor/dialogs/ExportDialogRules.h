#pragma once
// The rules the export dialogs share, apart from any window: the 64-bit records follow the 32-bit
// ones, folder texts lose one trailing backslash, version texts read by their leading digits,
// generated plug-in ids avoid the characters hosts and file names stumble on, class ids shown
// without braces, and the finishing button's enable rule.
#include <cstdint>

#include "platform/base/Guid.h"
#include "platform/mfc/CString.h"
#include "platform/ui/window/WindowMessages.h"
#include "plugin/base/ExportSettings.h"

class CDialog;
class Window;

// The fields of the 64-bit record that are not its own (all but folder and export flag, and for
// the program also the icon path) become those of the 32-bit record.
void CopySharedToSecond(CVstExportPair& pair);
void CopySharedToSecond(CVst3ExportPair& pair);
void CopySharedToSecond(CExeExportPair& pair);

// Removes one trailing backslash.
void StripTrailingBackslash(CString& text);
// Leaving a dialog's folder field: one trailing backslash off the record's folder, and the field
// shown again when that changed (under `loading`, so that its change notice reads nothing back).
void StripFolderField(CDialog& dialog, UINT id, CString& folder, bool& loading);
// The number the leading decimal digits form (a leading sign allowed); 0 without any.
int32_t ReadVersionText(const CString& text);

// Four characters drawn from the platform's generator seeded with seed: each rand() % 93 + 32,
// drawn again while it is a space, '!', '"', '%', '&', '<' or '>'.
CString GenerateRandomPluginId(unsigned seed);
// The seed of the current UTC time: second * 1000 + minute * 100000 + millisecond.
unsigned PluginIdSeedNow();

// The class id as the dialog shows it (the GUID text without its braces), and read back ("{" and
// "}" around the text; text that does not parse is the all-zero GUID).
CString ClassIdText(const GUID& id);
GUID ReadClassIdText(const CString& text);
// A new random class id.
GUID NewClassId();
bool IsZeroGuid(const GUID& id);

// The finishing button's rule: at least one record exported, and every exported record with a
// folder and a name.
bool CanFinishExport(bool export32, const CString& folder32, bool export64, const CString& folder64, const CString& name);

// The platform's folder browser titled "Please select a folder and press 'OK'."; the chosen folder
// into folder (true), or false when cancelled.
bool BrowseForFolder(Window* owner, CString& folder);
