/*
 * Checks pictures crossing between GDI+ bitmaps and OpenCV matrices, first with the conversions
 * alone and then through a blur component. A bitmap becomes a three-channel matrix row by row, and
 * a matrix becomes a bitmap that borrows its memory where the row layout allows. The component
 * tests set a matrix or a bitmap on a fake source, fire an input, and read the result as a matrix,
 * a bitmap or a firing seen by the sink.
 */
#include "io/vision/InstVisionFilters.h"
#include "io/vision/MatBitmap.h"
#include "io/vision/OpenCVInputImage.h"
#include "tests/io/vision/VisionTestKit.h"

namespace {

class Bridge : public VisionTest {};

// A bitmap whose pixel (x, y) has red x * 7, green y * 11 and blue x + y.
std::unique_ptr<Gdiplus::Bitmap> PatternBitmap(int width, int height, Gdiplus::PixelFormat format) {
  // GDI+ keeps the pixels in memory of its own.
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, 0, format, nullptr);
  // The casts to a byte do not wrap at the sizes used here: the largest, 13 by 9, reaches red 84,
  // green 88 and blue 20.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap->SetPixel(x, y, Gdiplus::Color(255, static_cast<Gdiplus::BYTE>(x * 7), static_cast<Gdiplus::BYTE>(y * 11),
                                            static_cast<Gdiplus::BYTE>(x + y)));
    }
  }
  return bitmap;
}

}  // namespace

// GDI+ pads each row to a multiple of 4 bytes, so a 24-bit row of width 5 has 15 bytes of pixels
// but a stride of 16. Stepping by 15 would shift every row after the first, which the
// position-dependent pattern reveals. Width 8 gives 24 bytes and no padding.
TEST_F(Bridge, BitmapRowsAreTakenAtTheirStride) {
  // Widths whose rows of 3 bytes are not a multiple of 4 long, and one that is.
  for (int width : {5, 7, 13, 8}) {
    for (Gdiplus::PixelFormat format : {Gdiplus::PixelFormat24bppRGB, Gdiplus::PixelFormat32bppARGB}) {
      auto bitmap = PatternBitmap(width, 9, format);
      const CVisionImage image = MatFromBitmap(bitmap.get());
      const cv::Mat mat = AsMat(image);
      ASSERT_EQ(mat.type(), CV_8UC3);
      ASSERT_EQ(mat.cols, width);
      ASSERT_EQ(mat.rows, 9);
      for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < width; ++x) {
          const cv::Vec3b p = mat.at<cv::Vec3b>(y, x);
          // OpenCV keeps blue first, so the pattern's channels appear reversed: pixel (3, 2) is
          // red 21, green 22, blue 5 and reads as (5, 22, 21).
          ASSERT_EQ(p, cv::Vec3b(static_cast<uchar>(x + y), static_cast<uchar>(y * 11), static_cast<uchar>(x * 7)))
              << "width " << width << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(Bridge, MatricesOfOneToFourChannelsBecomeBitmaps) {
  // Whether memory is shared follows from the row length, since GDI+ takes foreign pixels only at
  // a stride that is a multiple of 4. One channel at width 8 gives 8 bytes and is shared, at width
  // 7 it is copied; two channels give 12 bytes at width 6 but 10 at width 5. Three channels are
  // widened to 32 bits, so even the 12-byte rows of width 4 are copied.
  struct Case {
    int type, width;
    Gdiplus::PixelFormat format;
    bool shared;
  };
  const Case cases[] = {
      {CV_8UC1, 8, Gdiplus::PixelFormat8bppIndexed, true},  {CV_8UC1, 7, Gdiplus::PixelFormat8bppIndexed, false},
      {CV_8UC2, 6, Gdiplus::PixelFormat16bppRGB565, true},  {CV_8UC2, 5, Gdiplus::PixelFormat16bppRGB565, false},
      {CV_8UC3, 4, Gdiplus::PixelFormat32bppRGB, false},    {CV_8UC3, 5, Gdiplus::PixelFormat32bppRGB, false},
      {CV_8UC4, 5, Gdiplus::PixelFormat32bppRGB, true},
  };
  for (const Case& c : cases) {
    cv::Mat mat(3, c.width, c.type);
    cv::randu(mat, 0, 256);
    CMatBitmap bitmap;
    bitmap.Rebuild(ViewOf(mat));
    ASSERT_NE(bitmap.Get(), nullptr) << c.type << " " << c.width;
    EXPECT_EQ(bitmap.Get()->GetPixelFormat(), c.format);
    EXPECT_EQ(bitmap.SharesMemory(), c.shared) << c.type << " " << c.width;
    EXPECT_EQ(bitmap.Get()->GetWidth(), static_cast<Gdiplus::UINT>(c.width));
    if (c.type == CV_8UC3 || c.type == CV_8UC4) {
      // The bitmap shows the matrix's blue, green and red bytes.
      for (int x = 0; x < c.width; ++x) {
        // Row 2 is the last of the three, where a wrong stride would have added up to the largest
        // shift.
        const Gdiplus::Color p = bitmap.Get()->GetPixel(x, 2);
        const uchar* m = mat.ptr(2) + x * mat.channels();
        EXPECT_EQ(p.GetB(), m[0]);
        EXPECT_EQ(p.GetG(), m[1]);
        EXPECT_EQ(p.GetR(), m[2]);
      }
    }
  }
  CMatBitmap none;
  none.Rebuild(CVisionImage());
  EXPECT_EQ(none.Get(), nullptr);
}

TEST_F(Bridge, InputImagePrefersTheMatrixAndConvertsABitmapOtherwise) {
  auto* blur = Make<CInstGaussianBlur>(595);
  ImageSource* source = FeedImage(blur);
  source->mat = cv::Mat(4, 4, CV_8UC3, cv::Scalar(1, 2, 3));
  source->bitmap = PatternBitmap(4, 4, Gdiplus::PixelFormat24bppRGB);
  {
    COpenCVInputImage input(blur, NewId(), 0);
    ASSERT_NE(input.Get(), nullptr);
    // The same pointer comes back, not an equal picture: the source's own view is passed on, so
    // the input must not own it.
    EXPECT_EQ(input.Get(), &source->view);
    EXPECT_FALSE(input.Owned());
  }
  source->mat.release();
  {
    COpenCVInputImage input(blur, NewId(), 0);
    ASSERT_NE(input.Get(), nullptr);
    EXPECT_TRUE(input.Owned());
    // With the matrix gone the bitmap is converted, and the input owns the result. Row 3, column 2
    // of the pattern is blue 2 + 3, green 3 * 11 and red 2 * 7.
    EXPECT_EQ(AsMat(input.Get()).at<cv::Vec3b>(3, 2), cv::Vec3b(5, 33, 14));
  }
  source->bitmap.reset();
  COpenCVInputImage empty(blur, NewId(), 0);
  EXPECT_EQ(empty.Get(), nullptr);
}

TEST_F(Bridge, ProcessorRunsOnInputZeroAndDropsItsImageWhenTheInputHasNone) {
  auto* blur = Make<CInstGaussianBlur>(595);
  ImageSource* source = FeedImage(blur);
  Probe* sink = Watch(blur);
  source->mat = cv::Mat(6, 10, CV_8UC4, cv::Scalar(10, 20, 30, 0));
  // Triggers on parameter inputs start nothing.
  Fire(blur, GaussianBlurPins::In::kKernelWidth);
  EXPECT_TRUE(blur->OutputImage().Empty());
  EXPECT_TRUE(sink->fired.empty());
  const TriggerId id = Fire(blur, GaussianBlurPins::In::kImage);
  ASSERT_EQ(sink->fired.size(), 1u);
  EXPECT_EQ(sink->fired[0].second, id);
  ASSERT_NE(blur->R2L_GetMat(0, 0), nullptr);
  // A picture of one colour is unchanged by a blur, so exact values can be compared whatever the
  // kernel.
  EXPECT_EQ(AsMat(blur->R2L_GetMat(0, 0)).at<cv::Vec4b>(2, 3), cv::Vec4b(10, 20, 30, 0));
  Gdiplus::Bitmap* bitmap = blur->R2L_GetBitmap(0, 0);
  ASSERT_NE(bitmap, nullptr);
  // Four channels at width 10 make rows of 40 bytes, so the output bitmap needs no copy.
  EXPECT_TRUE(blur->OutputBitmapSharesMemory());
  EXPECT_EQ(bitmap->GetPixel(3, 2).GetR(), 30);
  // A frame of another size gets an output image of its size.
  source->mat = cv::Mat(9, 5, CV_8UC3, cv::Scalar(1, 1, 1));
  Fire(blur, 0);
  // cv::Size is width then height, while the matrix above was made with rows first: 9 rows and 5
  // columns.
  EXPECT_EQ(AsMat(blur->OutputImage()).size(), cv::Size(5, 9));
  // Without an image the output is dropped, and output 0 still fires.
  source->mat.release();
  Fire(blur, 0);
  // One firing for each trigger on input 0, the one without an image included; the kernel width
  // trigger added none.
  EXPECT_EQ(sink->fired.size(), 3u);
  EXPECT_EQ(blur->R2L_GetBitmap(0, 0), nullptr);
  // The next pull processes again.
  source->mat = cv::Mat(4, 4, CV_8UC3, cv::Scalar(7, 7, 7));
  // No trigger is fired here: asking for the bitmap is enough to make a new output after the old
  // one was dropped.
  ASSERT_NE(blur->R2L_GetBitmap(0, 0), nullptr);
  EXPECT_EQ(AsMat(blur->OutputImage()).size(), cv::Size(4, 4));
}

// The component is built directly with null pointers instead of through Make. Triggers and pulls
// must then return quietly with an empty output, while the question of which libraries it requires
// still gets its answer.
TEST_F(Bridge, ComponentOutsideAnEngineDoesNotProcess) {
  CInstGaussianBlur preview(595, nullptr, nullptr, 0, 0);
  // Without a parent no input is linked either: nothing is made.
  preview.L2R_TriggerId(1, 0);
  EXPECT_TRUE(preview.OutputImage().Empty());
  EXPECT_EQ(preview.R2L_GetBitmap(1, 0), nullptr);
  EXPECT_EQ(preview.GetRequiredDlls(), static_cast<DllFamily>(kDllOpenCV));
  EXPECT_TRUE(CheckOpenCVDlls(false, false));
}
