#pragma once
// The loop of View chains: draws the chain behind it once per loop value, from start while below
// end, in steps; output 1 carries the current value, fired before each pass. At most 1001 passes
// per draw call, also when the step has the wrong sign.
#include "views/base/InstViewBase.h"

// 116 CInstDrawLoop
namespace DrawLoopPins {
namespace In { enum : int { kView, kStart, kStep, kEnd }; }
namespace Out { enum : int { kView, kValue }; }
}  // namespace DrawLoopPins

class CInstDrawLoop : public CInstViewBase {
 public:
  static constexpr int kMaxPasses = 1001;

  CInstDrawLoop(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;
  float R2L_GetFloat(TriggerId id, int i) override;

 private:
  float m_value = 0.0f;
};
