#pragma once
// Object detection with a Haar cascade: a trigger with an image runs the cascade (loaded once from
// the path input; a failed load is tried again on the next trigger) and reports the first object's
// box and the number of objects.
#include "io/vision/InstOpenCVProcessor.h"

namespace HaarFacePins {
namespace In { enum : int { kImage, kCascadePath, kMinSize, kCannyPruning, kBiggestOnly, kUnused }; }
namespace Out { enum : int { kBox, kCount }; }
}  // namespace HaarFacePins

class CInstHaarFace : public CInstOpenCVBase {
 public:
  CInstHaarFace(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstHaarFace() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  AreaValue* R2L_GetArea(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;

  // The detection flags of the two switches: 9 (Canny pruning with rough search), plus 4 (biggest).
  static int FlagsFor(bool cannyPruning, bool biggestOnly);
  bool CascadeLoaded() const { return m_cascade != nullptr; }

 private:
  AreaValue m_box{};
  int32_t m_count = 0;
  void* m_cascade = nullptr;  // the shim's cascade
};
