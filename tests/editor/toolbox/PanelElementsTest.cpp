// The panel layout elements: reported sizes, inner rectangles and the percentage text.
#include <gtest/gtest.h>

#include "editor/toolbox/PanelElements.h"

using Gdiplus::RectF;

namespace {

// The four checks are non-fatal, so one call reports each edge that is off. A failure points at
// these lines and not at the caller, which is why callers in a loop add a trace.
void ExpectRect(const RectF& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.X, x);
  EXPECT_FLOAT_EQ(r.Y, y);
  EXPECT_FLOAT_EQ(r.Width, w);
  EXPECT_FLOAT_EQ(r.Height, h);
}

}  // namespace

TEST(PanelElementsTest, SizesAreFixed) {
  CGOPanelIcon icon;
  CGOPercentBlock block;
  CGOZoomSlider slider;
  EXPECT_EQ(icon.GetSize(nullptr).Width, 12.0f);
  EXPECT_EQ(icon.GetSize(nullptr).Height, 16.0f);
  // Switching the icon off takes away its width alone; the height of 16 stays.
  icon.SetIconOn(false);
  EXPECT_EQ(icon.GetSize(nullptr).Width, 0.0f);
  EXPECT_EQ(icon.GetSize(nullptr).Height, 16.0f);
  EXPECT_EQ(block.GetSize(nullptr).Width, 210.0f);
  EXPECT_EQ(block.GetSize(nullptr).Height, 26.0f);
  EXPECT_EQ(slider.GetSize(nullptr).Width, 132.0f);
  EXPECT_EQ(slider.GetSize(nullptr).Height, 18.0f);
}

// The column is cut from the right edge: x = 100 + 40 - 12 = 128. With the icon off, SetRect still
// succeeds and stores the outer rectangle but does not touch the icon's, so GetIconRect is
// meaningful only while the icon is on.
TEST(PanelElementsTest, IconTakesTheRightColumnOnlyWhenOn) {
  CGOPanelIcon icon;
  EXPECT_TRUE(icon.SetRect(RectF(100, 5, 40, 16)));
  ExpectRect(icon.GetIconRect(), 128, 5, 12, 16);
  icon.SetIconOn(false);
  EXPECT_TRUE(icon.SetRect(RectF(0, 0, 30, 16)));
  ExpectRect(icon.GetRect(), 0, 0, 30, 16);
  ExpectRect(icon.GetIconRect(), 128, 5, 12, 16);  // left as it was
}

TEST(PanelElementsTest, PercentBlockCells) {
  struct Case {
    RectF rect;
    float cells[4][4];  // the upper row of each cell; the lower one lies c + 2 below
    // Cell height, two rows with a gap of 2 between them: (26 - 2) / 2 = 12, (35 - 2) / 2 = 16.5.
    float c;
  };
  // Each column is (width - 10) / 2 wide: a 40-pixel cell, a gap of 5, then a cell with the rest.
  // For width 101 that is 45.5, which leaves 0.5 for the second cell and starts the right column
  // at 10 + 45.5 + 10 = 65.5.
  const Case cases[] = {
      {RectF(0, 0, 210, 26), {{0, 0, 40, 12}, {45, 0, 55, 12}, {110, 0, 40, 12}, {155, 0, 55, 12}}, 12},
      // In the zoom panel of an 800-pixel bar: 210 wide, content height 37 - 2.
      {RectF(570, 2, 210, 35), {{570, 2, 40, 16.5f}, {615, 2, 55, 16.5f}, {680, 2, 40, 16.5f}, {725, 2, 55, 16.5f}},
       16.5f},
      // An odd width: the columns split it around a 10-pixel gap.
      {RectF(10, 4, 101, 20), {{10, 4, 40, 9}, {55, 4, 0.5f, 9}, {65.5f, 4, 40, 9}, {110.5f, 4, 0.5f, 9}}, 9},
  };
  for (const Case& k : cases) {
    CGOPercentBlock block;
    EXPECT_TRUE(block.SetRect(k.rect));
    for (int i = 0; i < 4; ++i) {
      // Names the cell, since ExpectRect fails on the same lines for all of them; the trace does
      // not tell which rectangle was set.
      SCOPED_TRACE(i);
      ExpectRect(block.GetCell(i, 0), k.cells[i][0], k.cells[i][1], k.cells[i][2], k.cells[i][3]);
      ExpectRect(block.GetCell(i, 1), k.cells[i][0], k.cells[i][1] + k.c + 2, k.cells[i][2], k.cells[i][3]);
    }
  }
}

TEST(PanelElementsTest, PercentText) {
  struct Case {
    float v;
    const char* text;
  };
  // Values below 1% show two decimals, from 0.01 on one. A negative value gives the dashes, and 2
  // is cut to 100%.
  const Case cases[] = {{-1, "---"},   {2, "100.0%"},  {0.001f, "0.10%"}, {0.005f, "0.50%"},
                        {0.25f, "25.0%"}, {0.01f, "1.0%"}, {0, "0.00%"},    {-0.5f, "---"}};
  CGOPercentBlock block;
  for (const Case& k : cases) {
    block.SetValue(k.v);
    EXPECT_STREQ(block.GetText(), k.text) << k.v;
    // Only the text is limited; the value comes back as it was set, 2 and -1 included.
    EXPECT_EQ(block.GetValue(), k.v);
  }
}

TEST(PanelElementsTest, ZoomSliderParts) {
  struct Case {
    RectF rect;
    RectF left, track, right;
  };
  // The icons are 12 square, centred in the height, and stand 4 away from the track, so the track
  // gets width - 32: 132 gives 100, 40 gives 8.
  const Case cases[] = {
      {RectF(0, 0, 132, 18), RectF(0, 3, 12, 12), RectF(16, 0, 100, 18), RectF(120, 3, 12, 12)},
      {RectF(132, 20, 150, 18), RectF(132, 23, 12, 12), RectF(148, 20, 118, 18), RectF(270, 23, 12, 12)},
      {RectF(5, 10, 40, 13), RectF(5, 10.5f, 12, 12), RectF(21, 10, 8, 13), RectF(33, 10.5f, 12, 12)},
  };
  for (const Case& k : cases) {
    CGOZoomSlider slider;
    EXPECT_TRUE(slider.SetRect(k.rect));
    ExpectRect(slider.GetLeftIcon(), k.left.X, k.left.Y, k.left.Width, k.left.Height);
    ExpectRect(slider.GetTrack(), k.track.X, k.track.Y, k.track.Width, k.track.Height);
    ExpectRect(slider.GetRightIcon(), k.right.X, k.right.Y, k.right.Width, k.right.Height);
  }
  CGOZoomSlider slider;
  slider.SetRect(RectF(0, 0, 132, 18));
  EXPECT_EQ(slider.PartAt({5, 9}), CGOZoomSlider::LeftIcon);
  EXPECT_EQ(slider.PartAt({66, 9}), CGOZoomSlider::Track);
  EXPECT_EQ(slider.PartAt({125, 9}), CGOZoomSlider::RightIcon);
  // The track runs from 16 to 116, so (66 - 16) / 100 = 0.5; points left of it give 0.
  EXPECT_FLOAT_EQ(slider.PositionAt(66), 0.5f);
  EXPECT_FLOAT_EQ(slider.PositionAt(-40), 0.0f);
  EXPECT_FALSE(slider.SetPosition(-3));  // clamped to 0, where it stands
  // The result tells whether the clamped position differs from the old one: 7 becomes 1, a change
  // from 0.
  EXPECT_TRUE(slider.SetPosition(7));
  EXPECT_EQ(slider.GetPosition(), 1.0f);
}

// Two lines of 20 are centred as a block: (45 - 40) / 2 = 2.5 above the first.
TEST(PanelElementsTest, TextAreaLines) {
  CGOPanelTextArea two;
  two.SetTwoLines(true);
  EXPECT_TRUE(two.SetRect(RectF(10, 100, 300, 45)));
  ExpectRect(two.GetFirstLine(), 10, 102.5f, 300, 20);
  ExpectRect(two.GetSecondLine(), 10, 122.5f, 300, 20);
  EXPECT_FLOAT_EQ(two.GetFirstTextSize(), 17);
  EXPECT_FLOAT_EQ(two.GetSecondTextSize(), 16);

  // Without SetTwoLines the second line is the one in use: it fills the whole rectangle, with text
  // size 19 instead of 16.
  CGOPanelTextArea one;
  EXPECT_TRUE(one.SetRect(RectF(0, 2, 200, 50)));
  ExpectRect(one.GetSecondLine(), 0, 2, 200, 50);
  EXPECT_FLOAT_EQ(one.GetSecondTextSize(), 19);
}
