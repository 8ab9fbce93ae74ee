/*
 * Hands out camera captures: the installed maker is asked first, and without one a capture backed
 * by the shim is built, which frees its camera handle when destroyed.
 */
#include "io/vision/Capture.h"

#include <mutex>

#include "io/vision/VisionShim.h"

namespace {

class COpenCVCapture : public ICapture {
 public:
  ~COpenCVCapture() override {
    if (m_capture) VisionShim().twcv_capture_free(m_capture);
  }
  bool Open(int index) override {
    // One object opens one camera: a further Open answers false and leaves the camera already held
    // untouched.
    if (m_capture || !OpenVisionShim()) return false;
    m_capture = VisionShim().twcv_capture_open(index);
    return m_capture != nullptr;
  }
  void Set(int property, double value) override {
    if (m_capture) VisionShim().twcv_capture_set(m_capture, property, value);
  }
  bool Read(CVisionImage& frame) override {
    TwImage plain{};
    if (!m_capture || VisionShim().twcv_capture_read(m_capture, &plain) != 1) return false;
    frame = CVisionImage::View(plain.rows, plain.cols, plain.channels, plain.data, plain.step);
    return !frame.Empty();
  }

 private:
  void* m_capture = nullptr;
};

std::mutex g_captureLock;
CaptureMaker g_captureMaker;

}  // namespace

CaptureMaker SetCaptureMaker(CaptureMaker maker) {
  std::lock_guard<std::mutex> hold(g_captureLock);
  // After the swap the parameter holds the previous maker, which is what gets returned.
  std::swap(g_captureMaker, maker);
  return maker;
}

std::unique_ptr<ICapture> MakeCapture() {
  {
    std::lock_guard<std::mutex> hold(g_captureLock);
    // The maker runs under the lock, which is not recursive, so it must not call SetCaptureMaker
    // or MakeCapture itself.
    if (g_captureMaker) return g_captureMaker();
  }
  return std::make_unique<COpenCVCapture>();
}
