#pragma once
// Stream writers into wave memory: one float per frame (mono) or one pair (stereo) at a rounded
// index; lanes outside the block or off in the process's channel mask write nothing. The inputs
// pass through to the outputs, with or without memory.
#include <cstdint>

#include "audio/mem/InstStreamMemBase.h"

// 355 CInstStreamWaveWriteMono
namespace WaveWriteMonoPins {
namespace In { enum : int { kMem, kIndex, kValue }; }
namespace Out { enum : int { kValue }; }
}  // namespace WaveWriteMonoPins

class CInstStreamWaveWriteMono : public CInstStreamMemBase {
 public:
  // The code text, both sections.
  static CString CodeText();
  CInstStreamWaveWriteMono(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
};

// 345 CInstStreamWaveWriteStereo
namespace WaveWriteStereoPins {
namespace In { enum : int { kMem, kIndex, kLeft, kRight }; }
namespace Out { enum : int { kLeft, kRight }; }
}  // namespace WaveWriteStereoPins

class CInstStreamWaveWriteStereo : public CInstStreamMemBase {
 public:
  // The code text, both sections.
  static CString CodeText();
  CInstStreamWaveWriteStereo(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
};
