#pragma once
// Components that turn a float or int array into a memory block for Mem links: floats copied,
// ints converted to floats, ints copied bit for bit. The buffer is zeroed, 16-byte aligned and
// rounded up to a multiple of 16 bytes; the block's size is the bytes of the elements.
#include <cstdint>

#include "engine/component/Inst.h"

// 457 CInstFloatArrayToFloatMem, 458 CInstIntArrayToFloatMem, 490 CInstIntArrayToIntMem
namespace ArrayToMemPins {
namespace In { enum : int { kArray }; }
namespace Out { enum : int { kBlock }; }
}  // namespace ArrayToMemPins

// Source is the input's element type, Stored the element written into the buffer.
template <typename Source, typename Stored>
class TInstArrayToMem : public CInst {
 public:
  TInstArrayToMem(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~TInstArrayToMem() override;

  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  CMemBlock* R2L_GetMem(TriggerId id, int i) override;

 private:
  // Rebuilds the block: the new one is current and has fired before the old one is released.
  void Rebuild(TriggerId id);

  void* m_data = nullptr;
  CMemBlock* m_block = nullptr;
};

// Input: 0 FloatArray. Output: 0 Mem of the floats.
class CInstFloatArrayToFloatMem : public TInstArrayToMem<float, float> {
 public:
  using TInstArrayToMem::TInstArrayToMem;
};

// Input: 0 IntArray. Output: 0 Mem of the ints converted to floats (rounded past 2^24).
class CInstIntArrayToFloatMem : public TInstArrayToMem<int32_t, float> {
 public:
  using TInstArrayToMem::TInstArrayToMem;
};

// Input: 0 IntArray. Output: 0 Mem of the ints unchanged.
class CInstIntArrayToIntMem : public TInstArrayToMem<int32_t, int32_t> {
 public:
  using TInstArrayToMem::TInstArrayToMem;
};
