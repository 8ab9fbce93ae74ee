#pragma once
// Colour detection: keeps the regions whose hue, saturation and value lie between two bounds and
// are at least a minimum area, draws them white into the output mask, and reports the number of
// regions and the box and contour centre of the largest.
#include "io/vision/InstOpenCVProcessor.h"

namespace ColorDetectPins {
namespace In { enum : int { kImage, kLower, kUpper, kMinArea }; }
namespace Out { enum : int { kMask, kBox, kCount, kCentreX, kCentreY }; }
}  // namespace ColorDetectPins

class CInstColorDetect : public CInstOpenCVProcessor {
 public:
  CInstColorDetect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  AreaValue* R2L_GetArea(TriggerId id, int o) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;

 protected:
  int Process(CVisionImage& in, CVisionImage& out) override;

 private:
  AreaValue m_box{};
  int32_t m_count = 0;
  int32_t m_centreX = 0;
  int32_t m_centreY = 0;
};
