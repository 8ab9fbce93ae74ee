#pragma once
// The vision test rig: a source component that offers an image and/or a bitmap on one Bitmap
// output, and pictures drawn in the test (with OpenCV's drawing) with their answers known by
// construction.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/component/ConnectorOut.h"
#include "io/base/DllChecks.h"
#include "io/vision/VisionImage.h"
#include "platform/gdiplus/classes/Image.h"
#include "plugin/classes/SystemStart.h"
#include "tests/io/IoTestKit.h"

class ImageSource : public CInst {
 public:
  explicit ImageSource(CInstCustom* parent) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    auto* out = new CConnectorOut(this, 0, 4, 1);
    out->SetDataType(CT_Bitmap);
    Outputs().push_back(out);
  }
  bool TriggerOnLinkChange(int) override { return false; }
  // A view of the test's matrix (its pixels stay the matrix's).
  CVisionImage* R2L_GetMat(TriggerId, int) override {
    if (mat.empty()) return nullptr;
    view = CVisionImage::View(mat.rows, mat.cols, mat.channels(), mat.data, mat.step[0]);
    return &view;
  }
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId, int) override { return bitmap.get(); }

  cv::Mat mat;
  CVisionImage view;
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
};

class VisionTest : public IoTest {
 public:
  void SetUp() override { StartSystem(kSystemDrawing); }
  // A new image source linked to input i of the component.
  ImageSource* FeedImage(CInst* target, int i = 0) {
    ImageSource* source = Adopt(new ImageSource(root));
    Connect(source->GetOutputAt(0), target->GetInput(i));
    return source;
  }
};

// A BGR picture of the size in one colour with a filled rectangle of another.
inline cv::Mat PictureWithBox(cv::Size size, cv::Scalar ground, cv::Rect box, cv::Scalar colour) {
  cv::Mat picture(size, CV_8UC3, ground);
  cv::rectangle(picture, box, colour, cv::FILLED);
  return picture;
}

// An image as an OpenCV matrix over the same pixels (no copy), for reading results.
inline cv::Mat AsMat(const CVisionImage& image) {
  if (image.Empty()) return cv::Mat();
  return cv::Mat(image.Rows(), image.Cols(), CV_8UC(image.Channels()), image.Data(), image.Step());
}
inline cv::Mat AsMat(const CVisionImage* image) { return image ? AsMat(*image) : cv::Mat(); }
// An image over a matrix's pixels (no copy).
inline CVisionImage ViewOf(const cv::Mat& mat) {
  return CVisionImage::View(mat.rows, mat.cols, mat.channels(), mat.data, mat.step[0]);
}
// A copy of a matrix as an image of its own.
inline CVisionImage ImageOf(const cv::Mat& mat) {
  return CVisionImage::View(mat.rows, mat.cols, mat.channels(), mat.data, mat.step[0]).Clone();
}
