#pragma once
// 340: loads one WAVE or MP3 file into one block of wave memory, keeping all channels
// interleaved, one channel, or the average of all channels. The samples are kept in the
// schematic.
#include <cstdint>

#include "engine/component/Inst.h"

namespace WaveLoadPins {
namespace In { enum : int { kPath, kLoad, kClear, kChannel }; }
namespace Out { enum : int { kBlock, kSampleRate, kChannels, kFrames, kStatus }; }
}  // namespace WaveLoadPins

class CInstWaveLoad : public CInst {
 public:
  enum Status : int32_t { kEmpty = 0, kLoading = 1, kLoaded = 2, kNoSamples = 3, kCannotOpen = 4 };

  CInstWaveLoad(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstWaveLoad() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  CMemBlock* R2L_GetMem(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  void RefreshLinks() override;
  void SaveState(CArchive& ar) override;
  void LoadState(CArchive& ar, int version) override;

 private:
  void Load(TriggerId id);
  // Makes the samples current, fires outputs 0 to 3 with id, then frees the old ones.
  void Replace(float* buffer, CMemBlock* block, int32_t count, int32_t channels, int32_t rate, TriggerId id);
  void SetStatus(int32_t status);

  int32_t m_sampleRate = 0;
  int32_t m_channels = 0;
  int32_t m_sampleCount = 0;
  float* m_buffer = nullptr;
  CMemBlock* m_block = nullptr;
  int32_t m_status = kEmpty;
};
