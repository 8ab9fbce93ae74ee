/*
 * Builds a plug-in file from a module: the module is written to a memory stream, the stream
 * becomes an item of a payload made from a template, and the payload is written to the target.
 * WriteStreamBody fixes the stream's order as header, bitmap pool, module record, preset manager
 * path and delay compensation path; a reader has to follow the same order. A cancelled save
 * returns false up through WriteVst2Stream and ends the export before the payload is made.
 */
#include "plugin/export/Vst2Export.h"

#include <fstream>
#include <iterator>

#include "platform/base/ProcessValues.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "plugin/base/AppSettings.h"
#include "plugin/base/FileOperations.h"
#include "engine/core/UserLibrary.h"
#include "plugin/base/Folders.h"
#include "platform/base/MemoryDll.h"
#include "plugin/payload/SchematicArchive.h"
#include "plugin/vst2/PluginHeader.h"

namespace {

constexpr int kCodeArchitecture64 = 2;
constexpr unsigned kStreamGrowBytes = 100000;

bool WriteStreamBody(CArchive& ar, IExportModule& module, const CVstExportSettings& settings) {
  CPluginHeader header;
  module.GetPresetCounts(&header.numPrograms, &header.numParams);
  header.idText = settings.m_pluginId;
  header.instrument = static_cast<uint8_t>(settings.m_exportType);
  header.editorZoom = module.GetGridSize();
  header.reserved1 = 8.0f;
  header.effectName = settings.m_pluginName;
  header.vendorName = settings.m_vendorName;
  header.vendorVersion = settings.m_pluginVersion;
  header.StampExportDate();
  header.fileVersion = static_cast<uint16_t>(GetFileFormatVersion());
  // The two settings are opposites: creating wave table files stores 0, otherwise 1.
  header.waveTablesInMemory = settings.m_createWaveTableFiles ? 0 : 1;
  header.maxCodeSize = CAppSettings::GetLastMaxCodeSize();
  header.rubyTimeout = CAppSettings::Instance().m_rubyTimeout;
  header.triggerLimitMode = module.GetTriggerLimitMode();
  // The archive gets the version before the first write, and it is the same one the header
  // records.
  ar.SetFileVersion(GetFileFormatVersion());
  header.Write(ar);
  module.WriteBitmapPool(ar);
  if (!module.WriteModule(ar, kCodeArchitecture64)) return false;
  WriteIndexPath(ar, module.GetPresetManagerPath());
  WriteIndexPath(ar, module.GetDelayCompensationPath());
  // The pool's save stays open until the module and both index paths are written.
  module.EndBitmapPoolSave();
  return true;
}

// An empty result stands for a file that cannot be opened, has no content or exceeds the limit;
// the caller refuses all three alike.
std::vector<uint8_t> ReadFileBytes(const CString& path, size_t limit) {
  std::ifstream in(path.GetString(), std::ios::binary);
  std::vector<uint8_t> bytes;
  if (!in) return bytes;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (bytes.size() > limit) bytes.clear();
  return bytes;
}

}  // namespace

// Both branches write the same body; compress decides whether it passes through a container. On
// false the stream may hold a partial body and must not be used.
bool WriteVst2Stream(CMemFile& stream, IExportModule& module, const CVstExportSettings& settings, bool compress) {
  if (compress) {
    CSchematicArchive container(&stream, false, false);
    if (!WriteStreamBody(container.GetArchive(), module, settings)) return false;
    container.Close();
  } else {
    CArchive ar(&stream, CArchive::store);
    if (!WriteStreamBody(ar, module, settings)) return false;
    // The archive buffers its output, so it has to be flushed before the caller reads the stream.
    ar.Flush();
    ar.Close();
  }
  return true;
}

std::vector<CString> AddUserLibrariesToPayload(CPluginPayload& payload, const std::vector<CString>& paths,
                                               const CString& schematicFolder) {
  std::vector<CString> refused;
  for (const CString& path : paths) {
    // The whole image is checked (headers, segments and sections against the file size); files
    // of 1 GB or more are refused unread.
    const CString file(ResolveUserLibraryPath(path, schematicFolder).c_str());
    std::vector<uint8_t> bytes = file.IsEmpty() ? std::vector<uint8_t>() : ReadFileBytes(file, size_t{1} << 30);
    const bool valid = !bytes.empty() && CMemoryDll::ValidateImage(bytes.data(), bytes.size()).empty();
    // The item is read from the resolved file but named with the path the component holds. Refused
    // libraries are returned by file name for the message, and the others are still added.
    if (!valid || !payload.AddFileItem(file, path)) refused.push_back(GetPathFileName(path));
  }
  return refused;
}

// With CModuleExportSource this is false, as that class reports no current panel.
bool CanExportExecutable(IExportModule& module) { return module.HasCurrentPanel(); }

ExportResult WriteVst2Plugin(const CString& targetPath, IExportModule& module, const CVstExportSettings& settings,
                             const CString& templatePath) {
  CMemFile stream(kStreamGrowBytes);
  // The stream comes before the folder, so a cancelled export creates no folder.
  if (!WriteVst2Stream(stream, module, settings, CAppSettings::Instance().m_fileCompression))
    return ExportResult::Cancelled;
  CreateFolderPath(settings.m_folder);
  CPluginPayload payload(templatePath, GetAppDataFolder());
  // Writing left the position at the end; the payload has to read from the start. The stream is
  // declared before the payload and so outlives it.
  stream.Seek(0, CFile::begin);
  payload.AddItem(&stream, "mod.twq");
  if (settings.m_embedAllDlls) {
    std::vector<CString> refused =
        AddUserLibrariesToPayload(payload, module.GetUserLibraryPaths(), module.GetSchematicFolder());
    // Refused libraries do not stop the export; the user is told their names, joined as "a.dll,
    // b.dll".
    if (!refused.empty()) {
      CString names;
      for (const CString& n : refused) names += (names.IsEmpty() ? "" : ", ") + n;
      AfxMessageBox("These libraries could not be embedded: " + names + ". Copy them beside the plug-in.", MB_OK);
    }
  }
  if (payload.WriteToFile(targetPath) != CPluginPayload::kWritten) {
    AfxMessageBox("Couldn't create VST plugin!", MB_OK | MB_ICONWARNING);
    return ExportResult::PayloadFailed;
  }
  return ExportResult::Written;
}
