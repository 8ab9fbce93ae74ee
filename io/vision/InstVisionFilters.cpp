/*
 * Supplies the Process step for an edge filter and a blur; the base does the rest. Both read their
 * settings afresh on each run, bring sizes into a form OpenCV accepts, create the output with the
 * channels they need and return the shim's result as the error code.
 */
#include "io/vision/InstVisionFilters.h"

#include <algorithm>

#include "engine/component/ConnectorIn.h"
#include "io/base/IoPins.h"
#include "io/vision/VisionShim.h"

CInstCannyEdge::CInstCannyEdge(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVProcessor(typeId, synth, parent, x, y) {}

int CInstCannyEdge::ApertureFor(int choice) { return choice <= 0 ? 3 : choice == 1 ? 5 : 7; }

int CInstCannyEdge::Process(CVisionImage& in, CVisionImage& out) {
  namespace P = CannyEdgePins::In;
  const TriggerId t = NewTriggerId();
  const double first = InFloat(this, P::kThreshold1, t);
  const double second = InFloat(this, P::kThreshold2, t);
  const int aperture = ApertureFor(InInt(this, P::kAperture, t));
  // The edges are one grey channel.
  out.Create(in.Rows(), in.Cols(), 1);
  const TwImage plainIn = in.Plain();
  // Taken after Create, which may have replaced the output's memory.
  TwImage plainOut = out.Plain();
  return VisionShim().twcv_canny(&plainIn, &plainOut, first, second, aperture);
}

CInstGaussianBlur::CInstGaussianBlur(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOpenCVProcessor(typeId, synth, parent, x, y) {}

int CInstGaussianBlur::KernelSide(int value) {
  // OpenCV wants odd kernel sides: -4 becomes 0 and then 1, 4 becomes 5, and 5 stays. A side of 1
  // does not blur in that direction.
  value = std::max(value, 0);
  return value % 2 == 0 ? value + 1 : value;
}

int CInstGaussianBlur::Process(CVisionImage& in, CVisionImage& out) {
  namespace P = GaussianBlurPins::In;
  const TriggerId t = NewTriggerId();
  const int width = KernelSide(InInt(this, P::kKernelWidth, t));
  const int height = KernelSide(InInt(this, P::kKernelHeight, t));
  // To OpenCV a sigma of 0 means one derived from the kernel side or the other sigma, so negative
  // input is raised to that.
  const double sigmaX = std::max(0.0f, InFloat(this, P::kSigmaX, t));
  const double sigmaY = std::max(0.0f, InFloat(this, P::kSigmaY, t));
  // The blurred image has the input's channels.
  out.Create(in.Rows(), in.Cols(), in.Channels());
  const TwImage plainIn = in.Plain();
  TwImage plainOut = out.Plain();
  return VisionShim().twcv_gaussian_blur(&plainIn, &plainOut, width, height, sigmaX, sigmaY);
}
