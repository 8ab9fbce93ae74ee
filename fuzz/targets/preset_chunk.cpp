// A preset chunk as a host hands it back: the optional "/C/" prefix, then the body, read into a
// fixed set of preset parameter components (see FuzzPresetSetup.h; the first byte picks the mode
// and the program count). A malformed chunk is refused with -1; nothing is thrown.
#include "fuzz/FuzzPresetSetup.h"
#include "fuzz/FuzzTarget.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"

TW_FUZZ_TARGET(preset_chunk) {
  if (size < 1) return;
  tw::fuzz::PresetFixture presets(data[0]);
  CMemFile file(data + 1, size - 1);
  CArchive ar(&file, CArchive::load);
  int32_t version = 0;
  try {
    ReadChunkPrefix(ar, version);
  } catch (const CException&) {
    return;  // too short for the prefix's version field
  }
  ReadPresetChunk(ar, presets.list, presets.names, presets.oneProgram);
}
