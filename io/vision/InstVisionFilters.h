#pragma once
// Image filters on the processor base: Canny edges (an 8-bit single-channel edge image) and
// Gaussian blur (the input's size and type).
#include "io/vision/InstOpenCVProcessor.h"

namespace CannyEdgePins {
namespace In { enum : int { kImage, kThreshold1, kThreshold2, kAperture }; }
namespace Out { enum : int { kEdges }; }
}  // namespace CannyEdgePins

namespace GaussianBlurPins {
namespace In { enum : int { kImage, kKernelWidth, kKernelHeight, kSigmaX, kSigmaY }; }
namespace Out { enum : int { kImage }; }
}  // namespace GaussianBlurPins

class CInstCannyEdge : public CInstOpenCVProcessor {
 public:
  CInstCannyEdge(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  // Aperture size of the aperture choice: 3 at 0 or less, 5 at 1, 7 from 2.
  static int ApertureFor(int choice);

 protected:
  int Process(CVisionImage& in, CVisionImage& out) override;
};

class CInstGaussianBlur : public CInstOpenCVProcessor {
 public:
  CInstGaussianBlur(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  // A kernel side of the input: at least 0, made odd by adding 1 to an even value.
  static int KernelSide(int value);

 protected:
  int Process(CVisionImage& in, CVisionImage& out) override;
};
