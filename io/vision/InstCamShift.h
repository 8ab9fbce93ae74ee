#pragma once
// CamShift colour tracking: a selection on the image starts tracking with a hue histogram of the
// selection; each later step follows the region that histogram matches and reports its box and
// angle (degrees, negated from OpenCV's rotated box).

#include "io/vision/InstOpenCVProcessor.h"

namespace CamShiftPins {
namespace In { enum : int { kImage, kSelection, kStep, kReset, kMinSaturation, kMinValue }; }
namespace Out { enum : int { kBox, kAngle, kTracking }; }
}  // namespace CamShiftPins

// The tracker in the OpenCV shim (made on first use).
class CCamShiftTracker {
 public:
  CCamShiftTracker() = default;
  ~CCamShiftTracker();
  CCamShiftTracker(const CCamShiftTracker&) = delete;
  CCamShiftTracker& operator=(const CCamShiftTracker&) = delete;
  // Takes the hue histogram of the selection (x, y, width, height); false on an OpenCV error.
  bool Start(const CVisionImage& frame, const int selection[4]);
  // Follows the region one frame into box (centre x, centre y, width, height, angle); false on an
  // OpenCV error.
  bool Track(const CVisionImage& frame, float box[5]);

  int minValue = 0;
  int minSaturation = 0;

 private:
  void* m_tracker = nullptr;
};

class CInstCamShift : public CInstOpenCVBase {
 public:
  CInstCamShift(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void L2R_TriggerId(TriggerId id, int i) override;
  AreaValue* R2L_GetArea(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;

 private:
  void Step();
  void FireAll(TriggerId id);

  AreaValue m_box{};
  float m_angle = 0.0f;
  bool m_tracking = false;
  CCamShiftTracker m_tracker;
};
