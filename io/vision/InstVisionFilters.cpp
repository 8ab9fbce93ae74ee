#include "io/vision/InstVisionFilters.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "engine/component/ConnectorIn.h"
#include "io/base/IoPins.h"

CInstCannyEdge::CInstCannyEdge(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVProcessor(typeId, synth, parent, x, y) {}

int CInstCannyEdge::ApertureFor(int choice) { return choice <= 0 ? 3 : choice == 1 ? 5 : 7; }

void CInstCannyEdge::Process(cv::Mat& in, cv::Mat& out) {
  namespace P = CannyEdgePins::In;
  const TriggerId t = NewTriggerId();
  const double first = InFloat(this, P::kThreshold1, t);
  const double second = InFloat(this, P::kThreshold2, t);
  const int aperture = ApertureFor(InInt(this, P::kAperture, t));
  cv::Mat grey;
  if (in.channels() == 1) {
    grey = in;
  } else {
    cv::cvtColor(in, grey, in.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  }
  cv::Canny(grey, out, first, second, aperture, false);
}

CInstGaussianBlur::CInstGaussianBlur(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVProcessor(typeId, synth, parent, x, y) {}

int CInstGaussianBlur::KernelSide(int value) {
  value = std::max(value, 0);
  return value % 2 == 0 ? value + 1 : value;
}

void CInstGaussianBlur::Process(cv::Mat& in, cv::Mat& out) {
  namespace P = GaussianBlurPins::In;
  const TriggerId t = NewTriggerId();
  const int width = KernelSide(InInt(this, P::kKernelWidth, t));
  const int height = KernelSide(InInt(this, P::kKernelHeight, t));
  const double sigmaX = std::max(0.0f, InFloat(this, P::kSigmaX, t));
  const double sigmaY = std::max(0.0f, InFloat(this, P::kSigmaY, t));
  cv::GaussianBlur(in, out, cv::Size(width, height), sigmaX, sigmaY, cv::BORDER_REFLECT_101);
}
