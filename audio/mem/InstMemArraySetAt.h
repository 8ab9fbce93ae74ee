#pragma once
// 537 CInstMemArraySetAt: an editable array of waves. Each entry owns a copy of the block set
// into it, converted to the array's channel mode (mono or stereo); the array is kept in the
// schematic and can be switched between mono and stereo as a whole.
#include <cstdint>
#include <vector>

#include "audio/mem/InstMemValueBase.h"

namespace MemArraySetAtPins {
namespace In { enum : int { kCount, kResize, kClear, kIndex, kBlock, kSet, kMono }; }
namespace Out { enum : int { kArray, kFrames, kChannels }; }
}  // namespace MemArraySetAtPins

class CInstMemArraySetAt : public CInstMemValueBase {
 public:
  CInstMemArraySetAt(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstMemArraySetAt() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  void RefreshLinks() override;
  MemArray* R2L_GetMemArray(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  void SaveState(CArchive& ar) override;
  void LoadState(CArchive& ar, int version) override;

 private:
  void SetEntry(TriggerId id);
  void Resize(TriggerId id);
  void ClearEntry(TriggerId id);
  void SwitchMono(TriggerId id);
  void ClearEntries(MemArray& blocks, std::vector<void*>& buffers);

  MemArray m_blocks;
  std::vector<void*> m_buffers;
  IntArray m_frames;
  int32_t m_channels = 2;
};
