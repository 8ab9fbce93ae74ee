/*
 * Writes the connected memory block to a .wav file when the save input is triggered. Save resolves
 * the path, makes sure its folder exists, replaces the extension and streams the floats through a
 * CWaveFileWriter in the chosen format. Its result decides which of the two outputs fires, so each
 * save trigger is answered exactly once.
 */
#include "audio/wavefile/InstWaveSave.h"

#include <sys/stat.h>

#include "audio/mem/MemBuffer.h"
#include "audio/wavefile/WaveFilePrimitives.h"
#include "audio/wavefile/WaveFileWriter.h"
#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "values/support/TextFileAccess.h"

namespace {
namespace WSIn = WaveSavePins::In;
namespace WSOut = WaveSavePins::Out;
}  // namespace

int CInstWaveSave::FormatFromText(const CString& text) {
  const std::string& name = text.str();
  if (name == "float32") return CWaveFileWriter::kFloat32;
  if (name == "int24") return CWaveFileWriter::kInt24;
  if (name == "int32") return CWaveFileWriter::kInt32;
  if (name == "int8") return CWaveFileWriter::kInt8;
  return CWaveFileWriter::kInt16;
}

void CInstWaveSave::L2R_TriggerId(TriggerId id, int i) {
  if (i != WSIn::kSave) return;
  const bool saved = Save(id);
  FireMemOutput(this, saved ? WSOut::kSaved : WSOut::kFailed, NewTriggerId());
}

bool CInstWaveSave::Save(TriggerId id) {
  CMemBlock* block = MemInputBlock(this, WSIn::kBlock, id);
  if (!block) return false;
  CConnectorIn* pathIn = GetInput(WSIn::kPath);
  // Without a schematic folder a relative name resolves to nothing and the save fails.
  const CString path = ResolveWaveFilePath(this, pathIn ? pathIn->GetString(id) : CString());
  if (path.IsEmpty()) return false;
  const CString folder = TextFileFolder(path);
  CreateFoldersAlong(folder);
  // The folder check, not the outcome of creating it, decides whether the save goes on.
  struct stat st;
  if (folder.IsEmpty() || ::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  CString name = path.Mid(path.ReverseFind('/') + 1);
  // Only the last extension goes: "take.1.mp3" becomes "take.1.wav". A name such as ".wav" leaves
  // nothing and fails.
  const int dot = name.ReverseFind('.');
  if (dot >= 0) name = name.Left(dot);
  if (name.IsEmpty()) return false;
  // The root folder is turned into an empty text so that the target does not start with two
  // slashes.
  const CString target = (folder == "/" ? CString() : folder) + "/" + name + ".wav";

  CConnectorIn* formatIn = GetInput(WSIn::kFormat);
  // An unconnected format input gives an empty text and therefore 16-bit.
  const int format = FormatFromText(formatIn ? formatIn->GetString(id) : CString());
  const int rate = MemInputInt(this, WSIn::kSampleRate, id);
  // A raw block (no channel count) is written as mono.
  const int channels = MemChannels(block) > 0 ? MemChannels(block) : 1;
  CWaveFileWriter writer;
  if (!writer.Open(target, format, rate, channels)) return false;
  const uint32_t floats = static_cast<uint32_t>(block->GetSize() / sizeof(float));
  const bool written = writer.WriteFloats(static_cast<const float*>(block->GetData()), floats);
  // The writer is closed even after a failed write, and a failing close also makes the save fail.
  const bool closed = writer.Close();
  return written && closed;
}
