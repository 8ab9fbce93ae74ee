#include "io/vision/InstCamShift.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "engine/component/ConnectorIn.h"
#include "io/base/DllChecks.h"
#include "io/base/IoPins.h"
#include "io/vision/OpenCVInputImage.h"

namespace CS = CamShiftPins;

void CCamShiftTracker::Prepare(const cv::Mat& frame) {
  cv::Mat bgr = frame;
  if (frame.channels() == 4) cv::cvtColor(frame, bgr, cv::COLOR_BGRA2BGR);
  cv::cvtColor(bgr, m_hsv, cv::COLOR_BGR2HSV);
  const int low = std::min(minValue, maxValue), high = std::max(minValue, maxValue);
  cv::inRange(m_hsv, cv::Scalar(0, minSaturation, low), cv::Scalar(180, 256, high), m_mask);
  m_hue.create(m_hsv.size(), CV_8UC1);
  cv::mixChannels(std::vector<cv::Mat>{m_hsv}, std::vector<cv::Mat>{m_hue}, {0, 0});
}

void CCamShiftTracker::Start(const cv::Mat& frame, const cv::Rect& selection) {
  Prepare(frame);
  const cv::Rect inside = selection & cv::Rect(0, 0, frame.cols, frame.rows);
  const cv::Mat hue = m_hue(inside), mask = m_mask(inside);
  const int channels[] = {0};
  const int size[] = {kBins};
  const float range[] = {0.0f, 180.0f};
  const float* ranges[] = {range};
  cv::calcHist(&hue, 1, channels, mask, m_histogram, 1, size, ranges, true, false);
  double largest = 0.0;
  cv::minMaxLoc(m_histogram, nullptr, &largest);
  m_histogram.convertTo(m_histogram, m_histogram.type(), largest > 0.0 ? 255.0 / largest : 0.0);
  m_window = selection;
}

cv::RotatedRect CCamShiftTracker::Track(const cv::Mat& frame) {
  Prepare(frame);
  const int channels[] = {0};
  const float range[] = {0.0f, 180.0f};
  const float* ranges[] = {range};
  cv::calcBackProject(&m_hue, 1, channels, m_histogram, m_backProjection, ranges);
  m_backProjection &= m_mask;
  cv::RotatedRect box = cv::CamShift(
      m_backProjection, m_window, cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 1));
  box.angle = -box.angle;
  return box;
}

CInstCamShift::CInstCamShift(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVBase(typeId, synth, parent, x, y) {}

AreaValue* CInstCamShift::R2L_GetArea(TriggerId, int o) {
  return o == CS::Out::kBox && m_tracking ? &m_box : nullptr;
}
float CInstCamShift::R2L_GetFloat(TriggerId, int o) { return o == CS::Out::kAngle ? m_angle : 0.0f; }
bool CInstCamShift::R2L_GetBoolean(TriggerId, int o) { return o == CS::Out::kTracking && m_tracking; }

void CInstCamShift::L2R_TriggerId(TriggerId, int i) {
  if (i == CS::In::kStep) {
    if (CheckOpenCVDlls(true, true)) Step();
  } else if (i == CS::In::kReset) {
    m_tracking = false;
    FireAll(NewTriggerId());
  }
}

void CInstCamShift::FireAll(TriggerId id) {
  for (int o : {CS::Out::kBox, CS::Out::kAngle, CS::Out::kTracking}) FireOut(this, o, id);
}

void CInstCamShift::Step() {
  const TriggerId t = NewTriggerId();
  COpenCVInputImage input(this, t, CS::In::kImage);
  if (cv::Mat* frame = input.Get(); frame && frame->channels() >= 3) {
    m_tracker.minSaturation = InInt(this, CS::In::kMinSaturation, t);
    m_tracker.minValue = InInt(this, CS::In::kMinValue, t);
    try {
      if (!m_tracking) {
        CConnectorIn* in = GetInput(CS::In::kSelection);
        if (const AreaValue* selection = in ? in->R2L_GetArea(t) : nullptr) {
          m_tracker.Start(*frame, cv::Rect(static_cast<int>(selection->X), static_cast<int>(selection->Y),
                                           static_cast<int>(selection->Width), static_cast<int>(selection->Height)));
          m_box = *selection;
          m_angle = 0.0f;
          m_tracking = true;
        }
      } else {
        const cv::RotatedRect box = m_tracker.Track(*frame);
        m_box = AreaValue(box.center.x - box.size.width / 2, box.center.y - box.size.height / 2, box.size.width,
                          box.size.height);
        m_angle = box.angle;
      }
    } catch (const cv::Exception&) {
      // Tracking errors are dropped: box, angle and flag stay as they were.
    }
  }
  FireAll(t);
}
