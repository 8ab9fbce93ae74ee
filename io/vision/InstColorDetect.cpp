#include "io/vision/InstColorDetect.h"

#include <opencv2/imgproc.hpp>

#include "engine/component/ConnectorIn.h"
#include "io/base/IoPins.h"

namespace CD = ColorDetectPins;

CInstColorDetect::CInstColorDetect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVProcessor(typeId, synth, parent, x, y) {}

AreaValue* CInstColorDetect::R2L_GetArea(TriggerId, int) { return m_count > 0 ? &m_box : nullptr; }

int32_t CInstColorDetect::R2L_GetInt(TriggerId, int o) {
  switch (o) {
    case CD::Out::kCount: return m_count;
    case CD::Out::kCentreX: return m_centreX;
    case CD::Out::kCentreY: return m_centreY;
    default: return 0;
  }
}

void CInstColorDetect::Process(cv::Mat& in, cv::Mat& out) {
  const TriggerId t = NewTriggerId();
  CConnectorIn* lowerIn = GetInput(CD::In::kLower);
  CConnectorIn* upperIn = GetInput(CD::In::kUpper);
  const FloatArray* lower = lowerIn ? lowerIn->GetFloatArray(t) : nullptr;
  const FloatArray* upper = upperIn ? upperIn->GetFloatArray(t) : nullptr;
  const int minArea = InInt(this, CD::In::kMinArea, t);
  m_count = m_centreX = m_centreY = 0;
  if (!lower || !upper || lower->size() < 3 || upper->size() < 3 || in.channels() < 3) return;
  const FloatArray& l = *lower;
  const FloatArray& u = *upper;

  cv::Mat bgr = in, hsv, mask;
  if (in.channels() == 4) cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
  cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
  // Hue comes on a 0..360 scale (OpenCV's is 0..180); the upper bound is inclusive.
  cv::inRange(hsv, cv::Scalar(l[0] / 2.0, l[1], l[2]), cv::Scalar(u[0] / 2.0 + 1.0, u[1] + 1.0, u[2] + 1.0), mask);
  const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(11, 11), cv::Point(5, 5));
  cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, element, cv::Point(5, 5), 1);
  cv::medianBlur(mask, mask, 13);

  cv::Mat labels, stats, centroids;
  const int found = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
  std::vector<uint8_t> keep(static_cast<size_t>(found), 0);
  int largest = 0, largestArea = -1;
  for (int k = 1; k < found; ++k) {
    const int area = stats.at<int>(k, cv::CC_STAT_AREA);
    if (area < minArea) continue;
    ++m_count;
    keep[static_cast<size_t>(k)] = 255;
    if (area > largestArea) {
      largestArea = area;
      largest = k;
    }
  }
  // The kept regions in one pass over the labels.
  cv::Mat kept(mask.size(), CV_8UC1);
  for (int y = 0; y < labels.rows; ++y) {
    const int* label = labels.ptr<int>(y);
    uint8_t* row = kept.ptr<uint8_t>(y);
    for (int x = 0; x < labels.cols; ++x) row[x] = keep[static_cast<size_t>(label[x])];
  }
  m_box = AreaValue{};
  if (m_count > 0) {
    const cv::Rect box(stats.at<int>(largest, cv::CC_STAT_LEFT), stats.at<int>(largest, cv::CC_STAT_TOP),
                       stats.at<int>(largest, cv::CC_STAT_WIDTH), stats.at<int>(largest, cv::CC_STAT_HEIGHT));
    m_box = AreaValue(static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
                      static_cast<float>(box.height));
    // The centre is the mean of the points of the region's outer contour (traced within its box).
    std::vector<std::vector<cv::Point>> contours;
    cv::Mat region = labels(box) == largest;
    cv::findContours(region, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE, box.tl());
    size_t best = 0;
    for (size_t c = 1; c < contours.size(); ++c) {
      if (contours[c].size() > contours[best].size()) best = c;
    }
    if (!contours.empty() && !contours[best].empty()) {
      double sx = 0, sy = 0;
      for (const cv::Point& p : contours[best]) {
        sx += p.x;
        sy += p.y;
      }
      const double n = static_cast<double>(contours[best].size());
      m_centreX = static_cast<int32_t>(sx / n);
      m_centreY = static_cast<int32_t>(sy / n);
    }
  }
  out.setTo(cv::Scalar::all(0));
  out.setTo(cv::Scalar(255, 255, 255, 0), kept);
  for (int o : {CD::Out::kBox, CD::Out::kCount, CD::Out::kCentreX, CD::Out::kCentreY}) FireOut(this, o, t);
}
