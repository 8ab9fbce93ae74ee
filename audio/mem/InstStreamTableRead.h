#pragma once
// 1184 CInstStreamTableRead: an oscillator over a band-limited wave table (a waves of 2a samples,
// wave w at float w * 2a). The frequency picks the wave with about 1/f harmonics; the phase
// advances by f/2 per frame; samples are interpolated linearly.
#include <cstdint>

#include "audio/mem/InstStreamMemBase.h"

namespace TableReadPins {
namespace In { enum : int { kMem, kFrequency, kPhase, kSync }; }
namespace Out { enum : int { kValue }; }
}  // namespace TableReadPins

class CInstStreamTableRead : public CInstStreamMemBase {
 public:
  // The code text, both sections.
  static CString CodeText();
  // The instance's constant cells, shared by all of its sound processes.
  struct alignas(16) SConstants {
    float sampleMul[4] = {};
    float waveLimit[4] = {};
    int32_t sampleMask[4] = {};
    int32_t waveMask[4] = {};
    int32_t bits[4] = {};
  };

  CInstStreamTableRead(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
  // Rewrites the reference and, with a block, the constants, both in one step under the audio lock.
  void UpdateTableConstants(TriggerId id);
  const SConstants& GetConstants() const { return m_constants; }

 private:
  SConstants m_constants;
};
