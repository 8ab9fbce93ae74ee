#pragma once
// The components that own wave memory of their own: a block made with a size (kept in the
// schematic) and a block cut out of another as a copy. Each replaces its memory in one order:
// store the new block, announce it, then delete the old block and free the old buffer.
#include <cstdint>

#include "audio/mem/InstMemValueBase.h"

// 344 CInstMemCreate
namespace MemCreatePins {
namespace In { enum : int { kSize, kCreate, kClear, kStereo }; }
namespace Out { enum : int { kBlock }; }
}  // namespace MemCreatePins

class CInstMemCreate : public CInstMemValueBase {
 public:
  CInstMemCreate(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstMemCreate() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  CMemBlock* R2L_GetMem(TriggerId id, int i) override;
  void RefreshLinks() override;
  void SaveState(CArchive& ar) override;
  void LoadState(CArchive& ar, int version) override;

 private:
  // Makes block and buffer current, fires output 0, then releases the old ones.
  void Replace(CMemBlock* block, void* buffer, TriggerId id);

  CMemBlock* m_block = nullptr;
  void* m_buffer = nullptr;
};

// 1180 CInstMemSection
namespace MemSectionPins {
namespace In { enum : int { kBlock, kOffset, kLength, kCut }; }
namespace Out { enum : int { kBlock }; }
}  // namespace MemSectionPins

class CInstMemSection : public CInstMemValueBase {
 public:
  using CInstMemValueBase::CInstMemValueBase;
  ~CInstMemSection() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  CMemBlock* R2L_GetMem(TriggerId id, int i) override;

 private:
  void* m_buffer = nullptr;
  CMemBlock* m_block = nullptr;
};
