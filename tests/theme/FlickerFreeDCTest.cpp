// The double-buffered device context: what is painted through it reaches the target exactly as a
// direct painting would, only within its area, only when it goes, and over the target's
// background colour; and the string array copy.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/StringArray.h"
#include "tests/support/DrawingTestSupport.h"
#include "theme/drawing/FlickerFreeDC.h"

namespace {

using namespace Gdiplus;

constexpr ARGB kMarker = 0xFFFF00FFu;
constexpr int kW = 160, kH = 120;

// A target picture filled with the marker, and a context over it clipped to clip.
struct Target {
  explicit Target(const Rect& clip) : bitmap(kW, kH, PixelFormat32bppPARGB), graphics(&bitmap), dc(&graphics) {
    SolidBrush marker{Color(kMarker)};
    graphics.FillRectangle(&marker, 0, 0, kW, kH);
    graphics.SetClip(clip);
  }
  Bitmap bitmap;
  Graphics graphics;
  CDC dc;
};

// Fills, lines, cell text and GDI+ drawing, all in the target's coordinates.
void Paint(CDC& dc) {
  dc.FillSolidRect(CRect(10, 10, 120, 90), RGB(200, 220, 240));
  CPen pen(RGB(255, 0, 0));
  dc.SelectObject(&pen);
  dc.MoveTo(15, 40);
  dc.LineTo(110, 40);
  dc.MoveTo(60, 12);
  dc.LineTo(60, 88);
  dc.SetTextColor(RGB(0, 0, 128));
  dc.SetBkColor(RGB(255, 255, 0));
  dc.ExtTextOut(25, 50, nullptr, "Flicker", 7);
  Graphics* g = dc.GetGraphics();
  ASSERT_NE(g, nullptr);
  g->SetSmoothingMode(SmoothingModeAntiAlias);
  SolidBrush green{Color(0xFF008000)};
  g->FillEllipse(&green, 70.5f, 15.5f, 30.0f, 20.0f);
}

int Differences(Bitmap& a, Bitmap& b) {
  int bad = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (!twtest::ColorNear(a.GetPixel(x, y).GetValue(), b.GetPixel(x, y).GetValue(), 1)) ++bad;
  return bad;
}

bool Untouched(Bitmap& b, int x, int y) { return b.GetPixel(x, y).GetValue() == kMarker; }

TEST(FlickerFreeDC, PaintsLikeADirectPaintingInOneCopyAtTheEnd) {
  twtest::UseTestFonts();
  struct Case {
    const char* name;
    Rect clip;         // the target's clip box
    bool explicitArea;  // the area given: a part of the clip box at another origin
  };
  for (const Case& c : {Case{"clip box", Rect(0, 0, kW, kH), false}, Case{"clipped", Rect(20, 30, 90, 50), false},
                        Case{"area", Rect(0, 0, kW, kH), true}}) {
    SCOPED_TRACE(c.name);
    const CRect area = c.explicitArea ? CRect(35, 25, 95, 70) : CRect(c.clip.X, c.clip.Y, c.clip.GetRight(), c.clip.GetBottom());
    Target direct(c.explicitArea ? Rect(area.left, area.top, area.Width(), area.Height()) : c.clip);
    direct.dc.FillSolidRect(area, direct.dc.GetBkColor());  // the buffer starts in the background colour
    Paint(direct.dc);

    Target buffered(c.clip);
    {
      CFlickerFreeDC dc(&buffered.dc, c.explicitArea ? &area : nullptr);
      EXPECT_TRUE(dc.GetArea() == area);
      Paint(dc);
      // Nothing has reached the target yet.
      for (int y = 0; y < kH; y += 5)
        for (int x = 0; x < kW; x += 5) ASSERT_TRUE(Untouched(buffered.bitmap, x, y)) << x << "," << y;
    }
    EXPECT_EQ(Differences(direct.bitmap, buffered.bitmap), 0);
    if (area.left > 0) {
      EXPECT_TRUE(Untouched(buffered.bitmap, area.left - 1, area.top + 5));
    }
    EXPECT_FALSE(Untouched(buffered.bitmap, area.left, area.top + 5));
    twtest::KeepBitmapIfFailed(buffered.bitmap, std::string("buffered_") + c.name);
  }
}

TEST(FlickerFreeDC, TheAreaStartsInTheTargetsBackgroundColour) {
  Target target(Rect(0, 0, kW, kH));
  target.dc.SetBkColor(RGB(10, 20, 30));
  const CRect area(40, 30, 100, 80);
  {
    CFlickerFreeDC dc(&target.dc, &area);
    EXPECT_TRUE(dc.GetClipBox() == area);  // logical units stay the target's
  }
  EXPECT_EQ(target.bitmap.GetPixel(40, 30).GetValue(), 0xFF0A141Eu);
  EXPECT_EQ(target.bitmap.GetPixel(99, 79).GetValue(), 0xFF0A141Eu);
  EXPECT_TRUE(Untouched(target.bitmap, 100, 79));
  EXPECT_TRUE(Untouched(target.bitmap, 99, 80));
}

TEST(StringArray, CopyAppendsEveryStringInOrder) {
  CStringArray array;
  array.Add("first");
  CopyToStringArray({CString("a"), CString(""), CString("b")}, array);
  ASSERT_EQ(array.GetSize(), 4);
  EXPECT_STREQ(array[0], "first");
  EXPECT_STREQ(array[1], "a");
  EXPECT_STREQ(array[2], "");
  EXPECT_STREQ(array[3], "b");
}

}  // namespace
