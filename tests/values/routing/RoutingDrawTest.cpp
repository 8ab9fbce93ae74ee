// The routing lines of the selector, the multiplexer and the modulation matrix, drawn at a grid
// origin away from (0, 0) and at a zoom other than 1: every line lies between the pins it joins,
// in pixels of (origin + pin) x zoom, and nothing is drawn anywhere else.
#include <algorithm>
#include <cmath>
#include <vector>

#include "catalogue/ConnectorSymbol.h"
#include "platform/gdiplus/base/GdiplusStatus.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Image.h"
#include "tests/values/ValuesTestKit.h"
#include "theme/themes/Theme.h"
#include "values/routing/InstModMatrix.h"
#include "values/routing/InstMultiplexer.h"
#include "values/routing/InstSelector.h"

namespace routing_draw_test {

constexpr float kZoom = 4.0f;
const Gdiplus::PointF kOrigin(10.0f, 7.0f);

struct Line {
  float x0, y0, x1, y1;  // grid units from the component's origin
};

class RoutingDrawTest : public ValuesTest {
 protected:
  // The pens take the link colours of the schematic theme.
  RoutingDrawTest() {
    Gdiplus::GdiplusStartupOnce();
    SetConnectorThemeColourLookup(&GetSchematicThemeColour);
  }
  ~RoutingDrawTest() override { SetConnectorThemeColourLookup(nullptr); }

  // Draws the body on a clear picture and checks it against the lines: ink at a quarter and three
  // quarters of each line, and every inked pixel inside the box of all lines (a pen's width around).
  void ExpectLines(CInst* inst, const std::vector<Line>& lines) {
    Gdiplus::Bitmap picture(200, 200);
    {
      Gdiplus::Graphics g(&picture);
      g.Clear(Gdiplus::Color(0));
      inst->DrawBody(&g, kOrigin, kZoom);
    }
    auto inked = [&](float gx, float gy) {
      const int px = static_cast<int>(std::lround((kOrigin.X + gx) * kZoom));
      const int py = static_cast<int>(std::lround((kOrigin.Y + gy) * kZoom));
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (picture.GetPixel(px + dx, py + dy).GetAlpha() != 0) return true;
      return false;
    };
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const Line& l : lines) {
      for (float t : {0.25f, 0.75f})
        EXPECT_TRUE(inked(l.x0 + t * (l.x1 - l.x0), l.y0 + t * (l.y1 - l.y0)))
            << "line (" << l.x0 << "," << l.y0 << ")-(" << l.x1 << "," << l.y1 << ") at " << t;
      left = std::min({left, l.x0, l.x1});
      right = std::max({right, l.x0, l.x1});
      top = std::min({top, l.y0, l.y1});
      bottom = std::max({bottom, l.y0, l.y1});
    }
    const float margin = 2.0f;  // pixels: half the pen and the smoothing
    int stray = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        if (picture.GetPixel(x, y).GetAlpha() == 0) continue;
        if (x < (kOrigin.X + left) * kZoom - margin || x > (kOrigin.X + right) * kZoom + margin ||
            y < (kOrigin.Y + top) * kZoom - margin || y > (kOrigin.Y + bottom) * kZoom + margin)
          ++stray;
      }
    EXPECT_EQ(stray, 0) << "pixels drawn outside the lines' box";
  }
};

TEST_F(RoutingDrawTest, SelectorJoinsTheSelectedInputToTheOutput) {
  auto* selector = Make<CInstSelector>(137);
  Probe* index = FeedInt(selector, 0, 2);
  for (int k = 1; k <= 3; ++k) FeedFloat(selector, k, static_cast<float>(k));
  Fire(selector, 0);
  ExpectLines(selector, {{0.0f, 9.0f, 6.0f, 3.0f}});  // selected input 2 at y 5 + 2 x 2
  index->number = 0;
  Fire(selector, 0);
  ExpectLines(selector, {{0.0f, 5.0f, 6.0f, 3.0f}});
}

TEST_F(RoutingDrawTest, MultiplexerJoinsTheInputToTheSelectedOutput) {
  auto* mux = Make<CInstMultiplexer>(149);
  Probe* index = FeedInt(mux, MultiplexerPins::In::kIndex, 3);
  FeedFloat(mux, MultiplexerPins::In::kValue, 1.5f);
  auto* sink = Adopt(new Probe(root));
  for (int k = 0; k < 4; ++k) Connect(mux->GetOutputAt(static_cast<int16_t>(k)), sink->AddIn(CT_Float));
  Fire(mux, MultiplexerPins::In::kIndex);
  ExpectLines(mux, {{0.0f, 5.0f, 6.0f, 9.0f}});  // selected output 3 at y 2 x 3 + 3
  index->number = 1;
  Fire(mux, MultiplexerPins::In::kIndex);
  ExpectLines(mux, {{0.0f, 5.0f, 6.0f, 5.0f}});
}

TEST_F(RoutingDrawTest, ModulationMatrixDrawsEveryRoute) {
  auto* matrix = Make<CInstModMatrix>(541);
  FeedString(matrix, ModMatrixPins::In::kRouting, "0,2,2,0");
  for (int k = 0; k < 3; ++k) Feed(matrix, ModMatrixPins::In::kFirstSource + k, CT_Stream);
  auto* sink = Adopt(new Probe(root));
  for (int k = 0; k < 3; ++k) Connect(matrix->GetOutputAt(static_cast<int16_t>(k)), sink->AddIn(CT_Stream));
  Fire(matrix, ModMatrixPins::In::kRouting);
  // Source s at y 2s + 5, destination d at y 2d + 3.
  ExpectLines(matrix, {{0.0f, 5.0f, 6.0f, 7.0f}, {0.0f, 9.0f, 6.0f, 3.0f}});
}

}  // namespace routing_draw_test
