#pragma once
// Helpers for drawing tests: the fixed font set, pixel checks with tolerance, golden PNG compares,
// and the PNGs of a failing case written next to the test log.
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/classes/Gdiplus.h"

namespace twtest {

// Points fontconfig at tests/fixtures/fonts/fonts.conf and starts GDI+; call before any text.
void UseTestFonts();

// Folder for the PNGs of failing drawing cases: beside the ctest log when run under ctest.
std::string DrawingFailureDir();

// Writes the bitmap as <DrawingFailureDir>/<suite>.<test>-<name>.png when the current test has
// failed; returns the path written (empty when nothing was written).
std::string KeepBitmapIfFailed(const Gdiplus::Bitmap& bitmap, const std::string& name);

// Keeps the named bitmaps of one test and writes them when the test has failed by its end.
class DrawingCase {
 public:
  ~DrawingCase();
  Gdiplus::Bitmap* Add(const std::string& name, std::unique_ptr<Gdiplus::Bitmap> bitmap);
  Gdiplus::Bitmap* NewBitmap(const std::string& name, int width, int height, Gdiplus::ARGB background = 0xFFFFFFFF);

 private:
  std::vector<std::pair<std::string, std::unique_ptr<Gdiplus::Bitmap>>> m_bitmaps;
};

// The colour top over an opaque bottom, as source-over compositing gives it.
Gdiplus::ARGB SourceOver(Gdiplus::ARGB top, Gdiplus::ARGB bottom);

// True when each channel of the two colours differs by at most tolerance.
bool ColorNear(Gdiplus::ARGB a, Gdiplus::ARGB b, int tolerance);
std::string ColorText(Gdiplus::ARGB c);

struct GoldenResult {
  bool ok = false;
  std::string message;
};
// Compares with a PNG in tests/fixtures: same size, and at most maxBadPixels pixels whose channels
// differ by more than tolerance. With TW_UPDATE_GOLDEN set, rewrites the golden file instead.
GoldenResult CompareWithGolden(const Gdiplus::Bitmap& bitmap, const std::string& fixtureName, int tolerance,
                               int maxBadPixels);

}  // namespace twtest

// Pixel assertion with a readable message.
#define EXPECT_PIXEL_NEAR(bitmap, x, y, expected, tolerance)                                                  \
  do {                                                                                                        \
    Gdiplus::ARGB tw_actual = (bitmap)->GetPixel((x), (y)).GetValue();                                        \
    EXPECT_TRUE(twtest::ColorNear(tw_actual, (expected), (tolerance)))                                        \
        << "pixel (" << (x) << "," << (y) << ") is " << twtest::ColorText(tw_actual) << ", expected "          \
        << twtest::ColorText(expected);                                                                       \
  } while (0)
