#include "io/vision/Capture.h"

#include <mutex>

#include <opencv2/videoio.hpp>

namespace {

class COpenCVCapture : public ICapture {
 public:
  bool Open(int index) override {
    try {
      return m_capture.open(index) && m_capture.isOpened();
    } catch (const cv::Exception&) {
      return false;
    }
  }
  void Set(int property, double value) override {
    try {
      m_capture.set(property, value);
    } catch (const cv::Exception&) {
      // A property the camera does not know is left as it is.
    }
  }
  bool Read(cv::Mat& frame) override {
    try {
      return m_capture.grab() && m_capture.retrieve(m_frame, 0) && ((frame = m_frame), true);
    } catch (const cv::Exception&) {
      return false;
    }
  }

 private:
  cv::VideoCapture m_capture;
  cv::Mat m_frame;
};

std::mutex g_captureLock;
CaptureMaker g_captureMaker;

}  // namespace

CaptureMaker SetCaptureMaker(CaptureMaker maker) {
  std::lock_guard<std::mutex> hold(g_captureLock);
  std::swap(g_captureMaker, maker);
  return maker;
}

std::unique_ptr<ICapture> MakeCapture() {
  {
    std::lock_guard<std::mutex> hold(g_captureLock);
    if (g_captureMaker) return g_captureMaker();
  }
  return std::make_unique<COpenCVCapture>();
}
