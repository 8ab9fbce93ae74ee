#pragma once
// Cameras as the web camera component sees them: open by index (-1: any camera), set a property,
// read a frame into an image whose pixels the capture owns. The default captures are OpenCV's (through
// the shim); another
// maker of captures may be installed (a program without cameras of its own).
#include <functional>
#include <memory>

#include "io/vision/VisionImage.h"

class ICapture {
 public:
  virtual ~ICapture() = default;
  virtual bool Open(int index) = 0;
  virtual void Set(int property, double value) = 0;
  // Grabs and retrieves one frame; false when none came. The pixels stay the capture's: the next
  // read may overwrite them.
  virtual bool Read(CVisionImage& frame) = 0;
};

using CaptureMaker = std::function<std::unique_ptr<ICapture>()>;
// Installs the maker of captures (null: OpenCV's) and answers the previous one.
CaptureMaker SetCaptureMaker(CaptureMaker maker);
std::unique_ptr<ICapture> MakeCapture();

// Capture property ids of OpenCV's capture interface.
enum : int { kCaptureFrameWidth = 3, kCaptureFrameHeight = 4, kCaptureConvertRgb = 16 };
