// The interpolation mode a graphics answers is the mode set on it, also for the modes the drawing
// library answers as the mode it uses for them; a restored state answers what the library has.
#include <gtest/gtest.h>

#include "tests/support/DrawingTestSupport.h"

using namespace Gdiplus;

TEST(InterpolationModeTest, AnswersTheModeSet) {
  Bitmap bitmap(4, 4, PixelFormat32bppARGB);
  Graphics g(&bitmap);
  for (int mode = InterpolationModeDefault; mode <= InterpolationModeHighQualityBicubic; ++mode) {
    ASSERT_EQ(g.SetInterpolationMode(static_cast<InterpolationMode>(mode)), Ok);
    EXPECT_EQ(g.GetInterpolationMode(), mode);
  }
  g.SetInterpolationMode(InterpolationModeNearestNeighbor);
  const GraphicsState state = g.Save();
  g.SetInterpolationMode(InterpolationModeHighQuality);
  EXPECT_EQ(g.GetInterpolationMode(), InterpolationModeHighQuality);
  g.Restore(state);
  EXPECT_EQ(g.GetInterpolationMode(), InterpolationModeNearestNeighbor);
}
