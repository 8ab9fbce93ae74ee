#pragma once
// Stream readers of wave memory: one block every frame, one block every 2^n frames, and one wave
// of a MemArray per lane. Indexes are clamped into the block and rounded to the nearest frame.
#include <cstdint>

#include "audio/mem/InstStreamMemBase.h"

// 451 CInstStreamWaveRead
namespace WaveReadPins {
namespace In { enum : int { kMem, kIndex }; }
namespace Out { enum : int { kLeft, kRight }; }
}  // namespace WaveReadPins

class CInstStreamWaveRead : public CInstStreamMemBase {
 public:
  // The code text, both sections.
  static CString CodeText();
  CInstStreamWaveRead(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
};

// 532 CInstStreamWaveReadHop
namespace WaveReadHopPins {
namespace In { enum : int { kMem, kIndex, kHop }; }
namespace Out { enum : int { kLeft, kRight }; }
}  // namespace WaveReadHopPins

class CInstStreamWaveReadHop : public CInstStreamMemBase {
 public:
  // The code text, both sections.
  static CString CodeText();
  CInstStreamWaveReadHop(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
  // Refreshes the reference and takes the hop mask 2^n - 1 from input 2 (n clamped to 0..12).
  void UpdateHop(TriggerId id);
  int32_t GetHopMask() const { return m_hopMask; }

 private:
  int32_t m_hopMask = 0;
};

// 1183 CInstStreamWaveArrayRead
namespace WaveArrayReadPins {
namespace In { enum : int { kMemArray, kWave, kIndex }; }
namespace Out { enum : int { kLeft, kRight }; }
}  // namespace WaveArrayReadPins

class CInstStreamWaveArrayRead : public CInstStreamMemBase {
 public:
  // The code text, both sections.
  static CString CodeText();
  CInstStreamWaveArrayRead(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
};
