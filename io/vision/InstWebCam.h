#pragma once
// The web camera: open, close and grab triggers; each grab puts the camera's frame (optionally
// mirrored) on the output without a copy. A camera that delivers nothing is replaced by any camera
// at 640 x 480, once per grab.
#include <memory>

#include "io/vision/InstOpenCVProcessor.h"

class ICapture;

namespace WebCamPins {
namespace In { enum : int { kIndex, kOpen, kClose, kGrab, kMirror }; }
namespace Out { enum : int { kFrame }; }
}  // namespace WebCamPins

class CInstWebCam : public CInstOpenCVProcessor {
 public:
  CInstWebCam(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstWebCam() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  bool TriggerOnLinkChange(int i) override;
  bool UpdateOnRequest() override { return false; }
  void Update(TriggerId id) override;
  bool IsOpen() const { return m_capture != nullptr; }

 private:
  std::unique_ptr<ICapture> m_capture;
};
