/*
 * Holds the checks and conversions behind the export dialogs, working mostly on plain records and
 * texts. A dialog's shared edits land in the first record of a pair, CopySharedToSecond carries
 * them to the second, and CanFinishExport decides whether the export may start. The rest turns
 * field text into values and back, makes new ids and asks for a folder.
 */
#include "editor/dialogs/ExportDialogRules.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>

#include "platform/base/GuidText.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/dialogs/FileDialogs.h"

void CopySharedToSecond(CVstExportPair& pair) {
  // The whole record is copied and the second's own fields are put back, so a field newly added to
  // the settings is shared unless it is restored here as well.
  CVstExportSettings shared = pair[0];
  shared.m_folder = pair[1].m_folder;
  shared.m_export = pair[1].m_export;
  pair[1] = shared;
}

void CopySharedToSecond(CVst3ExportPair& pair) {
  CVst3ExportSettings shared = pair[0];
  shared.m_folder = pair[1].m_folder;
  shared.m_export = pair[1].m_export;
  pair[1] = shared;
}

void CopySharedToSecond(CExeExportPair& pair) {
  CExeExportSettings shared = pair[0];
  shared.m_folder = pair[1].m_folder;
  shared.m_export = pair[1].m_export;
  shared.m_iconPath = pair[1].m_iconPath;
  pair[1] = shared;
}

void StripTrailingBackslash(CString& text) {
  const int n = text.GetLength();
  if (n > 0 && text[n - 1] == '\\') text = text.Left(n - 1);
}

void StripFolderField(CDialog& dialog, UINT id, CString& folder, bool& loading) {
  const CString before = folder;
  StripTrailingBackslash(folder);
  if (folder == before) return;
  // The flag ends as false rather than at its former value, so a caller must not be in the middle
  // of a load of its own.
  loading = true;
  dialog.SetDlgItemText(id, folder);
  loading = false;
}

int32_t ReadVersionText(const CString& text) {
  const char* s = text.GetString();
  char* end = nullptr;
  const long value = std::strtol(s, &end, 10);
  // Nothing was read, as with "v2"; "12.5" gives 12, since reading stops at the point.
  if (end == s) return 0;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

CString GenerateRandomPluginId(unsigned seed) {
  std::srand(seed);
  CString id;
  for (int i = 0; i < 4; ++i) {
    int c;
    do {
      c = std::rand() % 93 + 32;
    } while (c == ' ' || c == '!' || c == '"' || c == '%' || c == '&' || c == '<' || c == '>');
    id += static_cast<char>(c);
  }
  return id;
}

unsigned PluginIdSeedNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  const unsigned ms = static_cast<unsigned>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // At 12 min 34.567 s past the hour: 34 * 1000 + 12 * 100000 + 567 = 1234567.
  return static_cast<unsigned>(utc.tm_sec) * 1000u + static_cast<unsigned>(utc.tm_min) * 100000u + ms;
}

CString ClassIdText(const GUID& id) {
  const CString text = GuidToString(id);
  return text.Mid(1, text.GetLength() - 2);
}

GUID ReadClassIdText(const CString& text) {
  GUID id;
  // Reset on failure so that the result does not depend on what the parser left in id; IsZeroGuid
  // recognises it.
  if (!ParseGuidText("{" + text + "}", id)) id = GUID();
  return id;
}

GUID NewClassId() {
  // A random (version 4) GUID from the system's entropy.
  std::random_device device;
  uint8_t b[16];
  for (int i = 0; i < 16; i += 4) {
    const uint32_t r = device();
    for (int k = 0; k < 4; ++k) b[i + k] = static_cast<uint8_t>(r >> (8 * k));
  }
  // The version and variant marks: the high four bits of byte 6 become 4 and the top two bits of
  // byte 8 become binary 10, so 0xAB turns into 0x4B there and 0xFF into 0xBF here below.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  GUID id;
  id.Data1 = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
  id.Data2 = static_cast<uint16_t>(b[4] << 8 | b[5]);
  id.Data3 = static_cast<uint16_t>(b[6] << 8 | b[7]);
  for (int k = 0; k < 8; ++k) id.Data4[k] = b[8 + k];
  return id;
}

bool IsZeroGuid(const GUID& id) { return id == GUID(); }

bool CanFinishExport(bool export32, const CString& folder32, bool export64, const CString& folder64, const CString& name) {
  if (!export32 && !export64) return false;
  if (name.IsEmpty()) return false;
  if (export32 && folder32.IsEmpty()) return false;
  if (export64 && folder64.IsEmpty()) return false;
  return true;
}

bool BrowseForFolder(Window* owner, CString& folder) {
  (void)owner;
  FileDialogRequest request;
  request.kind = FileDialogKind::Folder;
  request.title = "Please select a folder and press 'OK'.";
  request.initialFolder = folder.str();
  const std::optional<std::string> chosen = ShowFileDialog(request);
  // An empty path counts as a cancel, and folder keeps its old text.
  if (!chosen || chosen->empty()) return false;
  folder = CString(chosen->c_str());
  return true;
}
