/*
 * Grabs camera frames on request. The open trigger stores a capture, each grab reads one frame
 * through Update, and close lets go of it. The output image is a view of the capture's memory, so
 * close and the destructor release image and bitmap before the capture.
 */
#include "io/vision/InstWebCam.h"

#include <utility>

#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/vision/Capture.h"

namespace WC = WebCamPins;

CInstWebCam::CInstWebCam(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVProcessor(typeId, synth, parent, x, y) {}

CInstWebCam::~CInstWebCam() {
  DropOutputBitmap();
  Output().Release();
  m_capture.reset();
}

bool CInstWebCam::TriggerOnLinkChange(int) { return false; }

void CInstWebCam::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case WC::In::kOpen:
      // An open camera stays as it is: another index takes a close first.
      if (!CheckOpenCVDlls(true, true) || m_capture) return;
      // The capture is stored only after it has opened, so a non-null m_capture means an open
      // camera.
      if (auto capture = MakeCapture(); capture->Open(InInt(this, WC::In::kIndex, id))) {
        capture->Set(kCaptureConvertRgb, 1.0);
        m_capture = std::move(capture);
      }
      return;
    case WC::In::kClose:
      Output().Release();
      RebuildOutputBitmap();
      m_capture.reset();
      return;
    case WC::In::kGrab:
      Update(id);
      if (!Output().Empty() && m_capture) FireOut(this, WC::Out::kFrame, id);
      return;
    default:
      return;
  }
}

void CInstWebCam::Update(TriggerId id) {
  if (!CheckOpenCVDlls(true, true) || !m_capture || !GetSynth()) return;
  CVisionImage frame;
  if (!m_capture->Read(frame) || frame.Empty()) {
    // The camera is gone: any camera will do, at 640 x 480.
    m_capture.reset();
    auto capture = MakeCapture();
    // m_capture is empty here, so later grabs do nothing until the next open trigger.
    if (!capture->Open(-1)) return;
    capture->Set(kCaptureConvertRgb, 1.0);
    capture->Set(kCaptureFrameWidth, 640);
    capture->Set(kCaptureFrameHeight, 480);
    m_capture = std::move(capture);
    if (!m_capture->Read(frame) || frame.Empty()) return;
  }
  // The bitmap may show the memory of the frame replaced below, so it goes first.
  DropOutputBitmap();
  Output() = frame;  // a view of the capture's frame, no copy
  if (InBool(this, WC::In::kMirror, id)) {
    // Mirrored in place, left to right.
    CVisionImage& image = Output();
    const int channels = image.Channels();
    for (int y = 0; y < image.Rows(); ++y) {
      uint8_t* row = image.Row(y);
      // Swaps pixels from both ends towards the middle: with 5 columns, 0 and 4, then 1 and 3,
      // while column 2 stays. The channels of a pixel keep their order.
      for (int l = 0, r = image.Cols() - 1; l < r; ++l, --r) {
        for (int c = 0; c < channels; ++c) std::swap(row[l * channels + c], row[r * channels + c]);
      }
    }
  }
  RebuildOutputBitmap();
}
