#pragma once
// Components that make a MemArray out of one source block without owning its bytes: a slicer
// (equal slices as views into the source) and a mip-map builder (levels of the source's waves,
// each low-pass filtered further, in a buffer of its own). Both register as users of their source
// and drop it when its producer releases it.
#include <cstdint>
#include <vector>

#include "audio/mem/InstMemValueBase.h"
#include "engine/core/ProtocolTypes.h"

// 362 CInstMemToMemArray
namespace MemSlicerPins {
namespace In { enum : int { kBlock, kSliceFloats }; }
namespace Out { enum : int { kArray }; }
}  // namespace MemSlicerPins

class CInstMemToMemArray : public CInstMemValueBase, public IMemBlockUser {
 public:
  CInstMemToMemArray(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstMemToMemArray() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  void RefreshLinks() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  MemArray* R2L_GetMemArray(TriggerId id, int i) override;
  // The source block is being released: its slices go, nothing fires.
  void SourceReleased(CMemBlock* block);
  void DropMemBlock(CMemBlock* block) override { SourceReleased(block); }

 private:
  void Rebuild(TriggerId id);
  void DeletePrevious();

  MemArray m_slices;
  MemArray m_previous;
  CMemBlock* m_source = nullptr;
};

// 448 CInstMemToMipmap
namespace MemMipmapPins {
namespace In { enum : int { kBlock, kWaveLength, kCutoff, kLevelsPerOctave, kOrder, kFftMode }; }
namespace Out { enum : int { kArray, kUnused }; }
}  // namespace MemMipmapPins

class CInstMemToMipmap : public CInstMemValueBase, public IMemBlockUser {
 public:
  static constexpr int32_t kMaxOrder = 5;

  CInstMemToMipmap(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstMemToMipmap() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  void RefreshLinks() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void UpdateInputType(int i) override;
  MemArray* R2L_GetMemArray(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  // The source is forgotten; the levels are copies and stay.
  void DropMemBlock(CMemBlock* block) override;

  // Levels for waves of c samples at w levels per octave, in the single-precision steps the
  // stored schematics were made with.
  static int32_t LevelCount(int32_t waveLength, float levelsPerOctave);

 private:
  void Rebuild(TriggerId id);
  void ReleasePrevious();

  MemArray m_array;
  MemArray m_previous;
  std::vector<float> m_levels;
  std::vector<float> m_previousLevels;
  CMemBlock* m_source = nullptr;
};
