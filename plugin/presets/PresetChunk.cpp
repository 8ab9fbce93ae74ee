// The preset chunk: the byte image of the program names and the stored values of the preset
// parameter components, handed to the host and wrapped in program and bank files.
#include <cstring>
#include <exception>

#include "platform/mfc/CArchive.h"
#include "plugin/presets/PresetBase.h"
#include "plugin/presets/PresetStorage.h"
#include "plugin/presets/PresetText.h"

namespace {

constexpr char kPrefix[3] = {'/', 'C', '/'};
// The magic records whether a chunk holds one program or all. The reader compares it with the mode
// it was called in, so neither kind is accepted as the other.
constexpr char kMagicOne[4] = {'T', 'w', 'C', 'c'};
constexpr char kMagicAll[4] = {'T', 'w', 'C', 'a'};
constexpr int32_t kChunkVersion = 2;

// Program count and current program come from the first component, which stands for the whole
// list. An empty list has a limit of 0, so a chunk of all programs is refused, while a one-program
// chunk can still be read.
int32_t ReadBody(CArchive& ar, const PresetList& list, std::vector<CString>& names, bool oneProgram) {
  const int32_t limit = list.empty() ? 0 : list.front()->GetProgramCount();
  int32_t result = list.empty() ? 0 : list.front()->GetCurrentProgram();

  char magic[4] = {};
  if (ar.Read(magic, 4) != 4 || std::memcmp(magic, oneProgram ? kMagicOne : kMagicAll, 4) != 0)
    ThrowMalformedPreset();
  int32_t version = 0, count = 0;
  ar >> version >> count;
  // Version 1 has no current program field, so the result stays at the list's own current program.
  if (version == 2)
    ar >> result;
  else if (version != 1)
    ThrowMalformedPreset();
  // With 64 programs in the components, a chunk of all programs may declare 1 to 64; 65 is refused
  // before any name is read.
  if (oneProgram ? count != 1 : (count < 1 || count > limit)) ThrowMalformedPreset();
  // Each name takes at least its length byte.
  ar.CheckAvailable(static_cast<uint64_t>(count), 1);
  for (int32_t i = 0; i < count; ++i) {
    CString name;
    ar >> name;
    names.push_back(name);
  }
  int32_t records = 0;
  ar >> records;
  if (records < 0) ThrowMalformedPreset();
  // Records are matched by position, so the list must have the order it had when written; the type
  // code catches a mismatch of kinds only. With three records and five components, the last two
  // are reset from their inputs.
  for (CInstPresetBase* inst : list) {
    if (records > 0) {
      int32_t type = 0;
      ar >> type;
      if (type != inst->GetTypeCode()) ThrowMalformedPreset();
      inst->ReadChunkData(ar, oneProgram, version);
      --records;
    } else {
      inst->ResetFromInput(oneProgram);
    }
  }
  return result;
}

}  // namespace

void WriteChunkPrefix(CArchive& ar, int32_t version) {
  ar.Write(kPrefix, 3);
  ar << version;
}

bool ReadChunkPrefix(CArchive& ar, int32_t& version) {
  ar.Flush();
  const uint64_t start = ar.GetPosition();
  char bytes[3] = {};
  if (ar.Read(bytes, 3) != 3 || std::memcmp(bytes, kPrefix, 3) != 0) {
    // Going back to the start lets the caller read the same bytes again as data without a prefix.
    ar.Seek(static_cast<int64_t>(start), CFile::begin);
    return false;
  }
  ar >> version;
  return true;
}

int32_t WritePresetChunk(CArchive& ar, const PresetList& list, std::vector<CString>& names, bool oneProgram,
                         bool liveValues) {
  const int32_t count = list.empty() ? 0 : list.front()->GetProgramCount();
  const int32_t current = list.empty() ? 0 : list.front()->GetCurrentProgram();
  ar.Write(oneProgram ? kMagicOne : kMagicAll, 4);
  ar << kChunkVersion << (oneProgram ? int32_t(1) : count) << current;
  // The reader takes exactly as many names as the count field declares, so names must hold one
  // entry or count entries after this call.
  PrepareProgramNames(names, oneProgram, count, current);
  for (const CString& name : names) ar << name;
  ar << static_cast<int32_t>(list.size());
  for (CInstPresetBase* inst : list) {
    ar << inst->GetTypeCode();
    inst->WriteChunkData(ar, oneProgram, liveValues);
  }
  return count;
}

int32_t ReadPresetChunk(CArchive& ar, const PresetList& list, std::vector<CString>& names, bool oneProgram) {
  // Failures thrown as int or std::exception become -1, which cannot be confused with a valid
  // program number. Names are appended while reading, so some may already be in the vector by
  // then.
  try {
    return ReadBody(ar, list, names, oneProgram);
  } catch (int) {
    return -1;
  } catch (const std::exception&) {
    return -1;
  }
}
