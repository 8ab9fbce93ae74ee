// Failing GDI+ calls are reported in one place: last status, debug output, or an exception.
#include <gtest/gtest.h>

#include "tests/support/DrawingTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace Gdiplus;

namespace {

TEST(GdiplusStatusTest, StartsOnce) {
  EXPECT_EQ(GdiplusStartupOnce(), Ok);
  EXPECT_EQ(GdiplusStartupOnce(), Ok);
  EXPECT_TRUE(IsGdiplusStarted());
}

TEST(GdiplusStatusTest, FailingCallIsReportedAndKeptAsLastStatus) {
  twtest::DebugCapture debug;
  const unsigned long before = GdiplusFailureCount();
  Bitmap bitmap(0, 0);  // no size: libgdiplus refuses it
  EXPECT_FALSE(bitmap.IsValid());
  EXPECT_EQ(bitmap.GetLastStatus(), InvalidParameter);
  EXPECT_EQ(bitmap.GetLastStatus(), Ok) << "reading the last status resets it";
  EXPECT_GT(GdiplusFailureCount(), before);
  EXPECT_NE(debug.Text().find("GdipCreateBitmapFromScan0 failed: InvalidParameter"), std::string::npos) << debug.Text();

  // Calls on a good object that fail are reported too, and the object stays usable.
  Bitmap good(4, 4);
  debug.Clear();
  EXPECT_EQ(good.GetPixel(10, 10, nullptr), InvalidParameter);
  EXPECT_NE(debug.Text().find("GdipBitmapGetPixel"), std::string::npos);
  EXPECT_EQ(good.SetPixel(1, 1, Color(0xFF123456)), Ok);
}

TEST(GdiplusStatusTest, HandlerCanThrow) {
  GdiplusFailureHandler previous = SetGdiplusFailureHandler(ThrowOnGdiplusFailure);
  try {
    Matrix singular(0, 0, 0, 0, 0, 0);
    singular.Invert();
    ADD_FAILURE() << "no exception";
  } catch (const GdiplusError& e) {
    EXPECT_EQ(e.status(), InvalidParameter);
    EXPECT_EQ(e.call(), "GdipInvertMatrix");
  }
  SetGdiplusFailureHandler(previous);
}

TEST(GdiplusStatusTest, StatusNames) {
  EXPECT_STREQ(StatusName(Ok), "Ok");
  EXPECT_STREQ(StatusName(FontFamilyNotFound), "FontFamilyNotFound");
  EXPECT_STREQ(StatusName(static_cast<Status>(99)), "UnknownStatus");
}

}  // namespace
