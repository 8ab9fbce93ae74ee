#pragma once
// CamShift colour tracking: a selection on the image starts tracking with a hue histogram of the
// selection; each later step follows the region that histogram matches and reports its box and
// angle (degrees, negated from OpenCV's rotated box).
#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include "io/vision/InstOpenCVProcessor.h"

namespace CamShiftPins {
namespace In { enum : int { kImage, kSelection, kStep, kReset, kMinSaturation, kMinValue }; }
namespace Out { enum : int { kBox, kAngle, kTracking }; }
}  // namespace CamShiftPins

class CCamShiftTracker {
 public:
  static constexpr int kBins = 30;
  // Takes the hue histogram of the selection; throws cv::Exception on OpenCV errors.
  void Start(const cv::Mat& frame, const cv::Rect& selection);
  // Follows the region one frame; throws cv::Exception on OpenCV errors.
  cv::RotatedRect Track(const cv::Mat& frame);

  int minValue = 0;
  int maxValue = 256;
  int minSaturation = 0;

 private:
  void Prepare(const cv::Mat& frame);
  cv::Mat m_hsv, m_hue, m_mask, m_backProjection, m_histogram;
  cv::Rect m_window;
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
