#pragma once
// The preset parameter components the preset readers fill: a Float, a Float Array, a String and a
// second Float, without engine or links, each holding the number of programs that the first input
// byte chooses (bits 1 to 3: 1 to 8 programs); bit 0 chooses one-program reading.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "fuzz/FuzzEngineSetup.h"
#include "plugin/presets/PresetBase.h"
#include "plugin/presets/PresetStorage.h"

namespace tw::fuzz {

class PresetFixture {
 public:
  explicit PresetFixture(uint8_t mode) : oneProgram((mode & 1) != 0) {
    StartEngineOnce();
    const int programs = 1 + ((mode >> 1) & 7);
    for (int typeId : {189, 409, 536, 189}) {
      auto* preset = dynamic_cast<CInstPresetBase*>(CreatePrimitive(typeId, nullptr, nullptr, 0, 0));
      if (!preset) continue;
      m_owned.emplace_back(preset);
      preset->L2R_SetNProgs(programs, 0, 1);
      list.push_back(preset);
    }
  }

  const bool oneProgram;
  PresetList list;
  std::vector<CString> names;

 private:
  std::vector<std::unique_ptr<CInst>> m_owned;
};

}  // namespace tw::fuzz
