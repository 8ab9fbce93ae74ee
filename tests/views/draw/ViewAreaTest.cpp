// View area, size, resize and cache on the real front panel: the area at (0, 0), the size outputs,
// a resize of the panel, the cached bitmap's size, reuse, rebuild and drops, and the sizes for which
// no bitmap is made.
#include "tests/views/ViewsTestKit.h"
#include "views/draw/InstDrawShapes.h"
#include "views/draw/InstViewArea.h"
#include "views/draw/InstViewCache.h"

namespace {

TEST_F(ViewsTest, ViewAreaAndSizeReportThePanelRectangle) {
  panel->SetViewRect(false, Gdiplus::RectF(3, 4, 20, 10));
  CInst* area = Below(420);
  CInst* size = Below(421);
  const AreaValue* a = area->GetOutputAt(0)->R2L_GetArea(NewId());
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(RectIs(*a, 0, 0, 20, 10));
  EXPECT_EQ(size->GetOutputAt(ViewSizePins::Out::kWidth)->GetFloat(NewId()), 20.0f);
  EXPECT_EQ(size->GetOutputAt(ViewSizePins::Out::kHeight)->GetFloat(NewId()), 10.0f);
  // The panel's own copy is left as it answered.
  EXPECT_TRUE(RectIs(*panel->R2L_GetViewArea(NewId(), 0), 3, 4, 20, 10));

  // A change of the view area fires the outputs: the area once, the size twice.
  ViewProbe* sink = NewProbe();
  Connect(area->GetOutputAt(0), sink->AddIn(CT_Area));
  Connect(size->GetOutputAt(0), sink->AddIn(CT_Float));
  Connect(size->GetOutputAt(1), sink->AddIn(CT_Float));
  sink->triggers.clear();
  panel->GetOutputAt(0)->L2R_ViewAreaChanged(NewId());
  EXPECT_EQ(sink->triggers.size(), 3u);

  // Without a view: null and 0.
  CInst* lone = Make(421);
  EXPECT_EQ(lone->R2L_GetFloat(NewId(), 0), 0.0f);
  EXPECT_EQ(Make(420)->R2L_GetArea(NewId(), 0), nullptr);
}

TEST_F(ViewsTest, ResizeSetsThePanelSizeAtItsPlace) {
  panel->SetViewRect(false, Gdiplus::RectF(2, 3, 10, 5));
  CInst* resize = Below(12);
  FeedFloat(resize, ViewResizePins::In::kWidth, 12);
  ViewProbe* height = FeedFloat(resize, ViewResizePins::In::kHeight, 6);
  EXPECT_TRUE(RectIs(panel->GetViewRect(), 2, 3, 10, 5));  // linking does not resize
  resize->L2R_TriggerId(NewId(), ViewResizePins::In::kResize);
  EXPECT_TRUE(RectIs(panel->GetViewRect(), 2, 3, 12, 6));
  height->value = std::numeric_limits<float>::quiet_NaN();  // ignored
  resize->L2R_TriggerId(NewId(), ViewResizePins::In::kResize);
  EXPECT_TRUE(RectIs(panel->GetViewRect(), 2, 3, 12, 6));
}

class ViewCacheTest : public ViewsTest {
 protected:
  void SetUp() override {
    panel->SetViewRect(false, Gdiplus::RectF(0, 0, 20, 10));
    cache = Below<CInstViewCache>(609);
    fill = Below(218, cache);
    FeedArea(fill, DrawFillPins::In::kArea, {1, 1, 4, 4});
    colour = FeedColour(fill, DrawFillPins::In::kColour, 0xFFFF0000u);
    counter = ProbeBelow(cache);
  }
  CInstViewCache* cache = nullptr;
  CInst* fill = nullptr;
  ViewProbe* colour = nullptr;
  ViewProbe* counter = nullptr;
};

TEST_F(ViewCacheTest, DrawsOnceAndRepaintsFromItsBitmap) {
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* b = Paint(drawing, "first", 8.0f, 160, 80);
  ASSERT_NE(cache->GetCachedBitmap(), nullptr);
  EXPECT_EQ(cache->GetCachedBitmap()->GetWidth(), 160u);
  EXPECT_EQ(cache->GetCachedBitmap()->GetHeight(), 80u);
  EXPECT_PIXEL_NEAR(b, 20, 20, 0xFFFF0000u, 0);
  EXPECT_EQ(counter->draws.size(), 1u);
  EXPECT_FALSE(counter->draws[0].hasRepaint);
  EXPECT_EQ(counter->draws[0].x, 0.0f);

  // Repaints come from the bitmap: a new colour shows only after a drop.
  colour->colour = 0xFF0000FFu;
  b = Paint(drawing, "cached", 8.0f, 160, 80);
  EXPECT_EQ(counter->draws.size(), 1u);
  EXPECT_PIXEL_NEAR(b, 20, 20, 0xFFFF0000u, 0);
  cache->L2R_TriggerId(NewId(), ViewCachePins::In::kDrop);  // no repaint asked for
  EXPECT_EQ(cache->GetCachedBitmap(), nullptr);
  b = Paint(drawing, "dropped", 8.0f, 160, 80);
  EXPECT_PIXEL_NEAR(b, 20, 20, 0xFF0000FFu, 0);

  // Another zoom rebuilds at the new size; a repaint request from behind drops it.
  Paint(drawing, "zoom", 16.0f, 320, 160);
  EXPECT_EQ(cache->GetCachedBitmap()->GetWidth(), 320u);
  EXPECT_EQ(counter->draws.size(), 3u);
  counter->GetInput(0)->R2L_RedrawView(NewId());
  EXPECT_EQ(cache->GetCachedBitmap(), nullptr);
  Paint(drawing, "again", 16.0f, 320, 160);
  panel->GetOutputAt(0)->L2R_ViewAreaChanged(NewId());
  EXPECT_EQ(cache->GetCachedBitmap(), nullptr);
  EXPECT_EQ(counter->areaChanges, 1);
}

// The repeated pass lands where the first did and inside the clip only, at whole and half-pixel
// offsets and on moved or scaled graphics.
TEST_F(ViewCacheTest, RepeatedPassesHonourOffsetClipAndTransform) {
  struct Case {
    const char* name;
    float x, shiftX, scaleX;
    int redX, whiteX;  // probes on row 20
  };
  const Case cases[] = {
      {"whole_pixels", 4.0f, 0.0f, 1.0f, 6, 38},  // the fill's 8..40 moved 4 left
      {"half_pixel", 4.5f, 0.0f, 1.0f, 6, 38},
      {"moved_graphics", 0.0f, 10.0f, 1.0f, 45, 14},
      {"scaled_graphics", 0.0f, 0.0f, 2.0f, 70, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twtest::DrawingCase drawing;
    for (const char* pass : {"first", "repeated"}) {
      Gdiplus::Bitmap* b = drawing.NewBitmap(std::string(c.name) + "-" + pass, 160, 80);
      Gdiplus::Graphics g(b);
      g.SetClip(Gdiplus::RectF(0, 0, 160, 25));
      g.TranslateTransform(c.shiftX, 0);
      g.ScaleTransform(c.scaleX, 1);
      panel->L2R_TriggerId4(NewId(), &g, c.x, 0.0f, 8.0f, 0, nullptr);
      SCOPED_TRACE(pass);
      EXPECT_PIXEL_NEAR(b, c.redX, 20, 0xFFFF0000u, 0);
      EXPECT_PIXEL_NEAR(b, c.redX, 30, 0xFFFFFFFFu, 0);  // below the clip
      EXPECT_PIXEL_NEAR(b, c.whiteX, 20, 0xFFFFFFFFu, 0);
    }
    EXPECT_EQ(counter->draws.size(), 1u);
    cache->L2R_TriggerId(NewId(), ViewCachePins::In::kDrop);
    counter->draws.clear();
  }
}

TEST_F(ViewCacheTest, MakesNoBitmapOfNoPixelsOrTooManyAndDrawsNothingBehind) {
  for (float scale : {0.01f, 3000.0f}) {
    Gdiplus::Bitmap bitmap(8, 8);
    Gdiplus::Graphics g(&bitmap);
    panel->GetOutputAt(0)->L2R_TriggerId4(NewId(), &g, 0, 0, scale, nullptr);
    EXPECT_EQ(cache->GetCachedBitmap(), nullptr) << scale;
  }
  EXPECT_TRUE(counter->draws.empty());
}

}  // namespace
