#pragma once
// Motion detection with motion templates: the difference of each frame from the frame three
// frames before it updates a motion history; regions of recent motion are reported with their
// centre, size and direction (degrees, counter-clockwise from the right).
#include <chrono>

#include "io/vision/InstOpenCVProcessor.h"

namespace MotionDetectPins {
namespace In { enum : int { kImage, kThreshold, kDuration, kMinDelta, kMaxDelta }; }
namespace Out { enum : int { kHistory, kFound, kCentreX, kCentreY, kWidth, kHeight, kDirection }; }
}  // namespace MotionDetectPins

// The detector in the OpenCV shim (made on first use).
class CMotionTemplateDetector {
 public:
  CMotionTemplateDetector() = default;
  ~CMotionTemplateDetector();
  CMotionTemplateDetector(const CMotionTemplateDetector&) = delete;
  CMotionTemplateDetector& operator=(const CMotionTemplateDetector&) = delete;
  // Analyses one frame at the time in seconds; `picture` (of the frame's size) receives the valid
  // mask in its channel 0. Answers 0, or -1 after an OpenCV error.
  int Run(const CVisionImage& frame, double timestamp, int threshold, CVisionImage& picture);

  double duration = 1.0;
  double maxDelta = 0.5;
  double minDelta = 0.05;
  FloatArray centreX, centreY, width, height, direction;

 private:
  void* m_detector = nullptr;
};

class CInstMotionDetect : public CInstOpenCVProcessor {
 public:
  CInstMotionDetect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  bool R2L_GetBoolean(TriggerId id, int o) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int o) override;

 protected:
  int Process(CVisionImage& in, CVisionImage& out) override;

 private:
  bool m_found = false;
  CMotionTemplateDetector m_detector;
};
