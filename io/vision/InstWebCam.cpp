#include "io/vision/InstWebCam.h"

#include <opencv2/core.hpp>

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/vision/Capture.h"

namespace WC = WebCamPins;

CInstWebCam::CInstWebCam(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVProcessor(typeId, synth, parent, x, y) {}

CInstWebCam::~CInstWebCam() {
  DropOutputBitmap();
  Output().release();
  m_capture.reset();
}

bool CInstWebCam::TriggerOnLinkChange(int) { return false; }

void CInstWebCam::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case WC::In::kOpen:
      if (!CheckOpenCVDlls(true, true) || m_capture) return;
      if (auto capture = MakeCapture(); capture->Open(InInt(this, WC::In::kIndex, id))) {
        capture->Set(kCaptureConvertRgb, 1.0);
        m_capture = std::move(capture);
      }
      return;
    case WC::In::kClose:
      Output().release();
      RebuildOutputBitmap();
      m_capture.reset();
      return;
    case WC::In::kGrab:
      Update(id);
      if (!Output().empty() && m_capture) FireOut(this, WC::Out::kFrame, id);
      return;
    default:
      return;
  }
}

void CInstWebCam::Update(TriggerId id) {
  if (!CheckOpenCVDlls(true, true) || !m_capture || !GetSynth()) return;
  cv::Mat frame;
  if (!m_capture->Read(frame) || frame.cols == 0 || frame.rows == 0) {
    // The camera is gone: any camera will do, at 640 x 480.
    m_capture.reset();
    auto capture = MakeCapture();
    if (!capture->Open(-1)) return;
    capture->Set(kCaptureConvertRgb, 1.0);
    capture->Set(kCaptureFrameWidth, 640);
    capture->Set(kCaptureFrameHeight, 480);
    m_capture = std::move(capture);
    if (!m_capture->Read(frame) || frame.empty()) return;
  }
  DropOutputBitmap();
  Output() = frame;  // a view of the capture's frame, no copy
  if (InBool(this, WC::In::kMirror, id)) {
    try {
      cv::flip(Output(), Output(), 1);
    } catch (const cv::Exception&) {
      // A frame that cannot be mirrored is shown as it came.
    }
  }
  RebuildOutputBitmap();
}
