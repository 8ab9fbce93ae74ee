#pragma once
// 364: a resizable array of wave memory blocks, each loaded from its own file and converted to
// the array's channel layout (mono or stereo), which the user switches. The samples are kept in
// the schematic unless input 8 says otherwise.
#include <cstdint>
#include <vector>

#include "engine/component/Inst.h"

namespace WaveFileArrayPins {
namespace In { enum : int { kSize, kResize, kClearEntry, kIndex, kPath, kLoad, kMono, kClearAll, kDoNotStore }; }
namespace Out { enum : int { kBlocks, kSampleRates, kLengths, kChannelMode }; }
}  // namespace WaveFileArrayPins

class CInstWaveFileArray : public CInst {
 public:
  CInstWaveFileArray(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstWaveFileArray() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  MemArray* R2L_GetMemArray(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  bool TriggerOnLinkChange(int i) override;
  void RefreshLinks() override;
  void SaveState(CArchive& ar) override;
  void LoadState(CArchive& ar, int version) override;

 private:
  void Resize(TriggerId id);
  void ClearEntry(TriggerId id);
  void LoadEntry(TriggerId id);
  void SwitchMode(TriggerId id);
  void ClearAll(TriggerId id);
  void FireOutputs(std::initializer_list<int> outputs, TriggerId id);
  void FreeAll(MemArray& blocks, std::vector<float*>& buffers);

  MemArray m_blocks;
  std::vector<float*> m_buffers;
  IntArray m_sampleRates;
  IntArray m_lengths;
  int32_t m_channelMode = 2;
};
