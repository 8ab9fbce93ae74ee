// The preset table text that users edit, read into a fixed set of preset parameter components
// (see FuzzPresetSetup.h; the first byte picks the mode and the program count). A malformed table
// is refused with false; nothing is thrown.
#include "fuzz/FuzzPresetSetup.h"
#include "fuzz/FuzzTarget.h"

TW_FUZZ_TARGET(preset_table) {
  if (size < 1) return;
  tw::fuzz::PresetFixture presets(data[0]);
  CString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
  ReadPresetTable(text, presets.list, presets.names, presets.oneProgram);
}
