#pragma once
// Float-array components that derive a new array or two numbers from an input array: a section,
// a circular shift, a resampling to another length, a peak normalisation, and the position and
// value of the largest and smallest element.
#include <cstdint>

#include "engine/component/Inst.h"

// 168 CInstFloatArraySection
namespace ArraySectionPins {
namespace In { enum : int { kSource, kLength, kStart }; }
namespace Out { enum : int { kSection }; }
}  // namespace ArraySectionPins

// 454 CInstFloatArrayShift
namespace ArrayShiftPins {
namespace In { enum : int { kSource, kShift, kTrigger }; }
namespace Out { enum : int { kShifted }; }
}  // namespace ArrayShiftPins

// 529 CInstFloatArrayResample
namespace ArrayResamplePins {
namespace In { enum : int { kSource, kSize, kMode, kWrap }; }
namespace Out { enum : int { kResampled }; }
}  // namespace ArrayResamplePins

// 195 CInstFloatArrayNorm
namespace ArrayNormPins {
namespace In { enum : int { kSource }; }
namespace Out { enum : int { kNormalised }; }
}  // namespace ArrayNormPins

// 232 CInstFloatArrayMax, 550 CInstFloatArrayMin
namespace ArrayExtremePins {
namespace In { enum : int { kSource }; }
namespace Out { enum : int { kIndex, kValue }; }
}  // namespace ArrayExtremePins

// Inputs: 0 FloatArray source, 1 Int length, 2 Int start. Output: 0 FloatArray section.
class CInstFloatArraySection : public CInst {
 public:
  CInstFloatArraySection(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

 private:
  void Recompute(TriggerId id);
  int32_t m_length = 1;
  int32_t m_start = 0;
  FloatArray m_section;
};

// Inputs: 0 FloatArray source, 1 Int shift, 2 shift. Output: 0 FloatArray shifted. Computes on
// its first pull when it has not been triggered yet.
class CInstFloatArrayShift : public CInst {
 public:
  CInstFloatArrayShift(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

 private:
  void Recompute(TriggerId id);
  TriggerId m_lastTriggerId = -2;  // -2: nothing computed yet
  FloatArray m_shifted;
};

// Inputs: 0 FloatArray source, 1 Int size, 2 Int mode (0 nearest, 1 linear, 2 cubic), 3 Boolean
// wrap. Output: 0 FloatArray resampled. Computed in float arithmetic.
class CInstFloatArrayResample : public CInst {
 public:
  CInstFloatArrayResample(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

 private:
  void Recompute(TriggerId id);
  int32_t m_size = 1;
  int32_t m_mode = 0;
  bool m_wrap = false;
  FloatArray m_resampled;
};

// Input: 0 FloatArray source. Output: 0 FloatArray, the source divided by its largest magnitude.
// The record holds the result from file version 102; older files recompute it after loading.
class CInstFloatArrayNorm : public CInst {
 public:
  CInstFloatArrayNorm(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

  const FloatArray& GetNormalised() const { return m_normalised; }

 private:
  void Recompute(TriggerId id);
  FloatArray m_normalised;
  bool m_recomputeAfterLoad = false;
  TriggerId m_lastTriggerId = -1;
};

// Input: 0 FloatArray source. Outputs: 0 Int index, 1 Float value of the first largest (kMax) or
// smallest element.
template <bool kMax>
class TInstFloatArrayExtreme : public CInst {
 public:
  TInstFloatArrayExtreme(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;

 private:
  int32_t m_index = 0;
  float m_value = 0.0f;
};

class CInstFloatArrayMax : public TInstFloatArrayExtreme<true> {
 public:
  using TInstFloatArrayExtreme::TInstFloatArrayExtreme;
};

class CInstFloatArrayMin : public TInstFloatArrayExtreme<false> {
 public:
  using TInstFloatArrayExtreme::TInstFloatArrayExtreme;
};
