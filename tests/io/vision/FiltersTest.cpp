/*
 * Runs edge, blur and colour detection components on small drawn pictures and compares the results
 * with answers worked out from the geometry. A test makes the component, links an ImageSource and
 * constant inputs to it, puts a matrix into the source and then calls Fire. The matrix has to be
 * in place before Fire, because the source offers a view of whatever it holds when it is asked.
 * Results come back through OutputImage and the R2L getters, and a Probe's fired list shows which
 * outputs fired and in what order.
 */
#include "io/vision/InstColorDetect.h"
#include "io/vision/InstVisionFilters.h"
#include "tests/io/vision/VisionTestKit.h"

namespace {

class Filters : public VisionTest {};
namespace CD = ColorDetectPins;

}  // namespace

TEST_F(Filters, CannyFindsEdgesOnlyOnTheBorderOfARectangle) {
  auto* canny = Make<CInstCannyEdge>(650);
  ImageSource* source = FeedImage(canny);
  FeedFloat(canny, CannyEdgePins::In::kThreshold1, 50.0f);
  FeedFloat(canny, CannyEdgePins::In::kThreshold2, 150.0f);
  source->mat = PictureWithBox({80, 60}, cv::Scalar(0, 0, 0), cv::Rect(20, 15, 30, 25), cv::Scalar(255, 255, 255));
  Fire(canny, 0);
  const cv::Mat edges = AsMat(canny->OutputImage());
  ASSERT_EQ(edges.type(), CV_8UC1);
  ASSERT_EQ(canny->R2L_GetBitmap(0, 0)->GetPixelFormat(), Gdiplus::PixelFormat8bppIndexed);
  int onBorder = 0;
  for (int y = 0; y < edges.rows; ++y) {
    for (int x = 0; x < edges.cols; ++x) {
      if (!edges.at<uchar>(y, x)) continue;
      // An edge pixel lies within a pixel of the rectangle's outline.
      const bool nearX = x >= 19 && x <= 50, nearY = y >= 14 && y <= 40;
      // The box covers columns 20 to 49 and rows 15 to 39, so each side is tested against its last
      // covered pixel, not against 20 + 30 or 15 + 25.
      const bool onSide = (std::abs(x - 20) <= 1 || std::abs(x - 49) <= 1) && nearY;
      const bool onTop = (std::abs(y - 15) <= 1 || std::abs(y - 39) <= 1) && nearX;
      ASSERT_TRUE(onSide || onTop) << x << "," << y;
      ++onBorder;
    }
  }
  // The outline of a 30 x 25 box has 2 * (30 + 25) - 4 = 106 pixels; asking for more than 102
  // leaves room for lost corners. Without this bound an empty edge image would pass, as the loop
  // only judges pixels that are set.
  EXPECT_GT(onBorder, 2 * (30 + 25) - 8);
}

TEST_F(Filters, CannyApertureChoices) {
  // Choices 0, 1 and 2 give 3 + 2 * n, and values outside that range go to the nearer end: -4
  // gives 3 and 9 gives 7.
  EXPECT_EQ(CInstCannyEdge::ApertureFor(-4), 3);
  EXPECT_EQ(CInstCannyEdge::ApertureFor(0), 3);
  EXPECT_EQ(CInstCannyEdge::ApertureFor(1), 5);
  EXPECT_EQ(CInstCannyEdge::ApertureFor(2), 7);
  EXPECT_EQ(CInstCannyEdge::ApertureFor(9), 7);
}

TEST_F(Filters, BlurKernelsMinusThreeAndFourAreOneAndFive) {
  auto* blur = Make<CInstGaussianBlur>(595);
  ImageSource* source = FeedImage(blur);
  // OpenCV takes only odd, positive kernel sides, so neither -3 nor 4 could be passed on as it is.
  FeedInt(blur, GaussianBlurPins::In::kKernelWidth, -3);
  FeedInt(blur, GaussianBlurPins::In::kKernelHeight, 4);
  // A bright row 10 and a bright column 7 on black: a 1 x 5 kernel spreads the row over rows 8 to 12
  // and leaves the column sharp.
  cv::Mat picture(24, 16, CV_8UC3, cv::Scalar::all(0));
  picture.row(10).setTo(cv::Scalar::all(160));
  // Drawn after the row, so the crossing pixel is 80 and column 7 is even from top to bottom; its
  // expected value is 80 in each row. In columns 2 and 12 the row gives 160 * 6 / 16 = 60 at row
  // 10, 40 next to it and 10 two rows away.
  picture.col(7).setTo(cv::Scalar::all(80));
  source->mat = picture;
  Fire(blur, 0);
  const cv::Mat out = AsMat(blur->OutputImage());
  ASSERT_EQ(out.type(), CV_8UC3);
  // The binomial kernel of size 5 that OpenCV uses without a sigma, applied in the test.
  const double kernel[5] = {1 / 16.0, 4 / 16.0, 6 / 16.0, 4 / 16.0, 1 / 16.0};
  for (int y = 0; y < picture.rows; ++y) {
    for (int x : {2, 7, 12}) {
      double expected = 0.0;
      for (int k = -2; k <= 2; ++k) {
        int yy = y + k;
        // With 24 rows, row -2 reads row 2 and row 24 reads row 22; the edge row itself is not
        // repeated.
        yy = yy < 0 ? -yy : yy >= picture.rows ? 2 * picture.rows - 2 - yy : yy;  // reflect-101
        expected += kernel[k + 2] * picture.at<cv::Vec3b>(yy, x)[0];
      }
      EXPECT_NEAR(out.at<cv::Vec3b>(y, x)[0], expected, 1.0) << x << "," << y;
    }
  }
  EXPECT_EQ(CInstGaussianBlur::KernelSide(0), 1);
  EXPECT_EQ(CInstGaussianBlur::KernelSide(3), 3);
}

TEST_F(Filters, ColourDetectionFindsARectangle) {
  auto* detect = Make<CInstColorDetect>(598);
  ImageSource* source = FeedImage(detect);
  // Pure red (hue 0, full saturation and value) between bounds given on the 0..360 hue scale.
  FeedArray(detect, CD::In::kLower, {0.0f, 200.0f, 200.0f});
  FeedArray(detect, CD::In::kUpper, {10.0f, 255.0f, 255.0f});
  // The large box passes by pixels (41 x 31 = 1271) and by contour area (40 x 30 = 1200); the 16 x
  // 16 square fails by both, 256 and 225.
  FeedInt(detect, CD::In::kMinArea, 400);
  Probe* sink = Watch(detect);
  cv::Mat picture = PictureWithBox({120, 90}, cv::Scalar(200, 120, 40), cv::Rect(30, 20, 41, 31), cv::Scalar(0, 0, 255));
  // A red square below the minimum area is not a region.
  cv::rectangle(picture, cv::Rect(95, 65, 16, 16), cv::Scalar(0, 0, 255), cv::FILLED);
  source->mat = picture;
  Fire(detect, 0);
  EXPECT_EQ(detect->R2L_GetInt(0, CD::Out::kCount), 1);
  const AreaValue* box = detect->R2L_GetArea(0, CD::Out::kBox);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(*box, AreaValue(30, 20, 41, 31));
  // The outer contour's points average to the centre; truncated to integers.
  EXPECT_EQ(detect->R2L_GetInt(0, CD::Out::kCentreX), 50);
  EXPECT_EQ(detect->R2L_GetInt(0, CD::Out::kCentreY), 35);
  const cv::Mat mask = AsMat(detect->OutputImage());
  // Mat::at takes the row first. Columns 30 and 29 are the two sides of the box's left edge, and
  // (73, 103) lies in the small square, which must be missing from the mask too.
  EXPECT_EQ(mask.at<cv::Vec4b>(35, 50), cv::Vec4b(255, 255, 255, 0));
  EXPECT_EQ(mask.at<cv::Vec4b>(5, 5), cv::Vec4b(0, 0, 0, 0));
  EXPECT_EQ(mask.at<cv::Vec4b>(35, 30), cv::Vec4b(255, 255, 255, 0));
  EXPECT_EQ(mask.at<cv::Vec4b>(35, 29), cv::Vec4b(0, 0, 0, 0));
  EXPECT_EQ(mask.at<cv::Vec4b>(73, 103), cv::Vec4b(0, 0, 0, 0));
  // Outputs 1 to 4 fire, then output 0.
  std::vector<int> order;
  for (const auto& f : sink->fired) order.push_back(f.first);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 0}));
}

TEST_F(Filters, ColourDetectionWithTwoBoundElementsFiresOnlyTheImage) {
  auto* detect = Make<CInstColorDetect>(598);
  ImageSource* source = FeedImage(detect);
  // Two elements here against three in the upper bound: the image output still fires, while the
  // count, box and centre outputs stay silent.
  FeedArray(detect, CD::In::kLower, {0.0f, 200.0f});
  FeedArray(detect, CD::In::kUpper, {10.0f, 255.0f, 255.0f});
  Probe* sink = Watch(detect);
  source->mat = PictureWithBox({60, 40}, cv::Scalar(0, 0, 0), cv::Rect(10, 10, 20, 20), cv::Scalar(0, 0, 255));
  Fire(detect, 0);
  ASSERT_EQ(sink->fired.size(), 1u);
  EXPECT_EQ(sink->fired[0].first, 0);
  EXPECT_EQ(detect->R2L_GetArea(0, CD::Out::kBox), nullptr);
}
