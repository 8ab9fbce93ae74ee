#pragma once
// The converters of wave memory into float arrays: a run of the block's floats, and a waveform
// overview (per point the minimum and maximum of each channel over a run of frames).
#include <cstdint>

#include "audio/mem/InstMemValueBase.h"

// 1179 CInstMemToFloatArray
namespace MemToFloatArrayPins {
namespace In { enum : int { kBlock, kStart, kCount, kConvert }; }
namespace Out { enum : int { kArray }; }
}  // namespace MemToFloatArrayPins

class CInstMemToFloatArray : public CInstMemValueBase {
 public:
  using CInstMemValueBase::CInstMemValueBase;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;

 private:
  FloatArray m_values;
  int32_t m_count = 0;
};

// 347 CInstMemStereoToFloatArray
namespace MemOverviewPins {
namespace In { enum : int { kBlock, kFramesPerPoint }; }
namespace Out { enum : int { kMinLeft, kMaxLeft, kMinRight, kMaxRight, kPointCount }; }
}  // namespace MemOverviewPins

class CInstMemStereoToFloatArray : public CInstMemValueBase {
 public:
  using CInstMemValueBase::CInstMemValueBase;
  void L2R_TriggerId(TriggerId id, int i) override;
  void UpdateInputType(int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;

 private:
  void Summarise();
  FloatArray m_lines[4];
  int32_t m_points = 0;
};
