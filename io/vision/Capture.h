#pragma once
// Cameras as the web camera component sees them: open by index (-1: any camera), set a property,
// read a frame into a matrix that the capture owns. The default captures are OpenCV's; another
// maker of captures may be installed (a program without cameras of its own).
#include <functional>
#include <memory>

#include <opencv2/core/mat.hpp>

class ICapture {
 public:
  virtual ~ICapture() = default;
  virtual bool Open(int index) = 0;
  virtual void Set(int property, double value) = 0;
  // Grabs and retrieves one frame; false when none came. The pixels stay the capture's: the next
  // read may overwrite them.
  virtual bool Read(cv::Mat& frame) = 0;
};

using CaptureMaker = std::function<std::unique_ptr<ICapture>()>;
// Installs the maker of captures (null: OpenCV's) and answers the previous one.
CaptureMaker SetCaptureMaker(CaptureMaker maker);
std::unique_ptr<ICapture> MakeCapture();

// Capture property ids of OpenCV's capture interface.
enum : int { kCaptureFrameWidth = 3, kCaptureFrameHeight = 4, kCaptureConvertRgb = 16 };
