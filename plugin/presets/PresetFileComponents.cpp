/*
 * Moves the preset chunk of the linked components to and from program and bank files. A load
 * trigger reads its inputs, then checks header and version range before ReadChunk gets the data,
 * all inside ApplyAsUpdate. Saving works the other way round: the chunk is built in memory first,
 * because the header in front of it needs its length and program count. Both report through a done
 * or a failed output.
 */
#include "plugin/presets/PresetFileComponents.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "plugin/base/FileOperations.h"
#include "plugin/base/Folders.h"
#include "engine/support/TextHelpers.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/presets/PresetPins.h"

namespace {

namespace LoadIn = PresetLoadPins::In;
namespace LoadOut = PresetLoadPins::Out;
namespace SaveIn = PresetSavePins::In;
namespace SaveOut = PresetSavePins::Out;

}  // namespace

// --- Loading ------------------------------------------------------------------------------------------

CInstPresetLoad::CInstPresetLoad(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPresetStorage(typeId, synth, parent, x, y) {
  AddMissingPins(this, Inputs(), Outputs(), {CT_String, CT_Int, CT_Boolean, CT_String, CT_Int, CT_Int, CT_Trigger},
                 {CT_Preset, CT_String, CT_Trigger, CT_Trigger, CT_Int});
}

int32_t CInstPresetLoad::R2L_GetInt(TriggerId, int i) { return i == LoadOut::kVersion ? m_loadedVersion : 0; }
CString CInstPresetLoad::R2L_GetString(TriggerId, int i) { return i == LoadOut::kNames ? m_text : CString(); }

bool CInstPresetLoad::LoadFile(const CString& path, bool oneProgram, const CString& pluginId, int32_t oldest,
                               int32_t newest, int32_t& program) {
  CFile file;
  if (path.IsEmpty() || !file.Open(path.str(), CFile::modeRead | CFile::typeBinary)) return false;
  try {
    CArchive ar(&file, CArchive::load);
    const size_t headerSize = oneProgram ? kProgramFileHeaderSize : kBankFileHeaderSize;
    uint8_t header[kBankFileHeaderSize] = {};
    int32_t version = 0;
    // A file shorter than its header fails here, before anything in the components or in this
    // object has changed.
    if (ar.Read(header, static_cast<unsigned>(headerSize)) != headerSize) return false;
    if (!ParsePresetFileHeader(header, !oneProgram, pluginId, version)) return false;
    if (version < oldest || version > newest) return false;
    int32_t prefixVersion = 0;
    // A version prefix inside the chunk overrides the header's version and must pass the same
    // range. With a range of 100 to 200, a header version of 150 and a prefix of 250 are refused.
    if (ReadChunkPrefix(ar, prefixVersion)) {
      version = prefixVersion;
      if (version < oldest || version > newest) return false;
    }
    std::vector<CString> names;
    const int32_t result = ReadChunk(ar, names, oneProgram);
    if (result < 0) return false;
    // The names and the version are stored after ReadChunk has succeeded, so a failed load keeps
    // the version number of the last good one.
    JoinStrings(names, m_text, "\r\n");
    m_loadedVersion = version;
    // For a single program the caller's -1 stays, which makes it fall back to
    // FirstCurrentProgram().
    if (!oneProgram) program = result;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void CInstPresetLoad::L2R_TriggerId(TriggerId, int i) {
  if (i != LoadIn::kLoad) return;
  const CString path = ReadStringInput(LoadIn::kPath);
  const bool oneProgram = ReadBoolInput(LoadIn::kOneProgram);
  const CString pluginId = PadPluginId(ReadStringInput(LoadIn::kPluginId));
  const int32_t oldest = std::max(0, ReadIntInput(LoadIn::kOldestVersion));
  // An unlinked pin means no upper limit. A linked one is raised to at least oldest: with oldest 5
  // and newest 3, exactly version 5 is accepted.
  const int32_t newest =
      IsInputLinked(LoadIn::kNewestVersion) ? std::max(ReadIntInput(LoadIn::kNewestVersion), oldest) : INT_MAX;
  const int32_t flags = ReadIntInput(LoadIn::kUpdateFlags);
  bool ok = false;
  // The two callbacks share ok by reference: the first loads the file and returns a program
  // number, the second reports the result and relies on the first having run.
  ApplyAsUpdate(
      flags,
      [&] {
        m_text.Empty();
        int32_t program = -1;
        ok = LoadFile(path, oneProgram, pluginId, oldest, newest, program);
        if (!ok) m_text.Empty();
        return program < 0 ? FirstCurrentProgram() : program;
      },
      [&] {
        const TriggerId id = NewTriggerId();
        // The version goes out before the done trigger and under the same id, so whatever reacts
        // to done has already been told of the new version.
        if (ok) FireOutput(LoadOut::kVersion, id);
        FireOutput(ok ? LoadOut::kDone : LoadOut::kFailed, id);
      });
}

// --- Saving -------------------------------------------------------------------------------------------

CInstPresetSave::CInstPresetSave(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPresetStorage(typeId, synth, parent, x, y) {
  AddMissingPins(this, Inputs(), Outputs(), {CT_String, CT_String, CT_Boolean, CT_String, CT_Int, CT_Trigger},
                 {CT_Preset, CT_Trigger, CT_Trigger});
}

bool CInstPresetSave::SaveFile(const CString& path, std::vector<CString>& names, bool oneProgram,
                               const CString& pluginId, int32_t version) {
  if (path.IsEmpty()) return false;
  const CString folder = GetPathFolder(path);
  // A path without a folder part skips this step.
  if (!folder.IsEmpty()) CreateFolderPath(folder);
  try {
    CMemFile chunk(1024);
    int32_t programs = 0;
    {
      // The inner scope ends the archive before the chunk's length and bytes are used, so nothing
      // can still sit in its buffer.
      CArchive ar(&chunk, CArchive::store);
      WriteChunkPrefix(ar, version);
      programs = WriteChunk(ar, names, oneProgram, false);
      ar.Flush();
    }
    // Taken after WriteChunk, which receives the list by non-const reference and can change it; an
    // empty list gives an empty name.
    const CString name = names.empty() ? CString() : names.front();
    const std::vector<uint8_t> header =
        MakePresetFileHeader(!oneProgram, pluginId, version, programs, name, static_cast<uint32_t>(chunk.GetLength()));
    CFile file;
    // The target is opened after the chunk and header are complete, because modeCreate empties an
    // existing file; an exception while building them leaves the old file as it was.
    if (!file.Open(path.str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
    file.Write(header.data(), static_cast<unsigned>(header.size()));
    file.Write(chunk.GetData(), static_cast<unsigned>(chunk.GetLength()));
    file.Close();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void CInstPresetSave::L2R_TriggerId(TriggerId, int i) {
  if (i != SaveIn::kSave) return;
  const CString path = ReadStringInput(SaveIn::kPath);
  std::vector<CString> names;
  SplitString(ReadStringInput(SaveIn::kNames), names, ",", false, true);
  const bool oneProgram = ReadBoolInput(SaveIn::kOneProgram);
  const CString pluginId = PadPluginId(ReadStringInput(SaveIn::kPluginId));
  // Negative versions are raised to 0, since loading has a lower bound of at least 0 and would
  // refuse them.
  const int32_t version = std::max(0, ReadIntInput(SaveIn::kVersion));
  const bool ok = SaveFile(path, names, oneProgram, pluginId, version);
  FireOutput(ok ? SaveOut::kDone : SaveOut::kFailed, NewTriggerId());
}
