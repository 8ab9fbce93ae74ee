#include "io/vision/InstMotionDetect.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/optflow/motempl.hpp>

#include "engine/component/ConnectorIn.h"
#include "io/base/IoPins.h"

namespace MD = MotionDetectPins;

namespace {

// Seconds on a steady clock since the process first asked.
double SecondsSinceStart() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

float InFloatOr(CInst* inst, int i, TriggerId id, float fallback) {
  CConnectorIn* in = inst->GetInput(i);
  return in && in->HasLinks() ? in->GetFloat(id) : fallback;
}

}  // namespace

void CMotionTemplateDetector::Run(const cv::Mat& frame, double timestamp, int threshold, cv::Mat& picture) {
  for (FloatArray* list : {&centreX, &centreY, &width, &height, &direction}) list->clear();
  cv::Mat grey;
  if (frame.channels() == 1) {
    grey = frame;
  } else {
    cv::cvtColor(frame, grey, frame.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  }
  if (m_history.empty() || m_history.size() != frame.size()) {
    // A first frame (or one of a new size) fills the whole ring, so it shows no motion against
    // frames that never were.
    for (cv::Mat& entry : m_ring) entry = grey.clone();
    m_history = cv::Mat::zeros(frame.size(), CV_32FC1);
    m_orientation.create(frame.size(), CV_32FC1);
    m_segments.create(frame.size(), CV_32FC1);
    m_valid.create(frame.size(), CV_8UC1);
  }
  grey.copyTo(m_ring[m_last]);
  const int previous = m_last;
  m_last = (m_last + 1) % kRing;
  cv::Mat& silhouette = m_ring[m_last];
  cv::absdiff(m_ring[previous], silhouette, silhouette);
  cv::threshold(silhouette, silhouette, threshold, 1, cv::THRESH_BINARY);

  cv::motempl::updateMotionHistory(silhouette, m_history, timestamp, duration);
  m_history.convertTo(m_valid, CV_8U, 255.0 / duration, (duration - timestamp) * 255.0 / duration);
  if (picture.size() == frame.size() && picture.depth() == CV_8U) {
    picture.setTo(cv::Scalar::all(0));
    const int channels = picture.channels();
    if (channels == 1) {
      m_valid.copyTo(picture);
    } else {
      cv::mixChannels(std::vector<cv::Mat>{m_valid}, std::vector<cv::Mat>{picture}, {0, 0});
    }
  }
  cv::motempl::calcMotionGradient(m_history, m_valid, m_orientation, maxDelta, minDelta, 3);
  std::vector<cv::Rect> regions;
  cv::motempl::segmentMotion(m_history, m_segments, regions, timestamp, maxDelta);
  for (const cv::Rect& r : regions) {
    if (r.width + r.height < 100) continue;
    const double angle = cv::motempl::calcGlobalOrientation(m_orientation(r), m_valid(r), m_history(r), timestamp,
                                                            duration);
    const double count = cv::norm(silhouette(r), cv::NORM_L1);
    if (count < r.width * r.height * 0.05) continue;
    direction.push_back(static_cast<float>(360.0 - angle));
    centreX.push_back(static_cast<float>(r.x + r.width / 2));
    centreY.push_back(static_cast<float>(r.y + r.height / 2));
    width.push_back(static_cast<float>(r.width));
    height.push_back(static_cast<float>(r.height));
  }
}

CInstMotionDetect::CInstMotionDetect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVProcessor(typeId, synth, parent, x, y) {}

bool CInstMotionDetect::R2L_GetBoolean(TriggerId, int o) { return o == MD::Out::kFound && m_found; }

FloatArray* CInstMotionDetect::R2L_GetFloatArray(TriggerId, int o) {
  switch (o) {
    case MD::Out::kCentreX: return &m_detector.centreX;
    case MD::Out::kCentreY: return &m_detector.centreY;
    case MD::Out::kWidth: return &m_detector.width;
    case MD::Out::kHeight: return &m_detector.height;
    case MD::Out::kDirection: return &m_detector.direction;
    default: return nullptr;
  }
}

void CInstMotionDetect::Process(cv::Mat& in, cv::Mat& out) {
  const TriggerId t = NewTriggerId();
  m_detector.duration = InFloatOr(this, MD::In::kDuration, t, 1.0f);
  m_detector.minDelta = InFloatOr(this, MD::In::kMinDelta, t, 0.05f);
  m_detector.maxDelta = InFloatOr(this, MD::In::kMaxDelta, t, 0.5f);
  CConnectorIn* thresholdIn = GetInput(MD::In::kThreshold);
  const int threshold = thresholdIn && thresholdIn->HasLinks() ? thresholdIn->GetInt(t) : 30;
  m_detector.Run(in, SecondsSinceStart(), threshold, out);
  m_found = !m_detector.centreX.empty();
  for (int o = MD::Out::kFound; o <= MD::Out::kDirection; ++o) FireOut(this, o, t);
}
