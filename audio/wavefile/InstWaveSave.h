#pragma once
// 539: writes one block of wave memory to a WAVE file in the sample format named by a text.
#include <cstdint>

#include "engine/component/Inst.h"

namespace WaveSavePins {
namespace In { enum : int { kBlock, kSave, kPath, kSampleRate, kFormat }; }
namespace Out { enum : int { kSaved, kFailed }; }
}  // namespace WaveSavePins

class CInstWaveSave : public CInst {
 public:
  using CInst::CInst;

  void L2R_TriggerId(TriggerId id, int i) override;

  // The writer's format number for a format text, compared exactly: "int8", "int24", "int32",
  // "float32"; anything else is 16-bit.
  static int FormatFromText(const CString& text);

 private:
  bool Save(TriggerId id);
};
