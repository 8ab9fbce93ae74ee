// Drawn parts of primitive symbols: golden pictures of each body kind with its texts and glyphs,
// and pixel checks for the rules a picture hides (kinds outside the tables, disabled labels, the
// property tab, the shadow pass).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "catalogue/TextMeasurer.h"
#include "tests/catalogue/SymbolTestSupport.h"
#include "tests/support/DrawingTestSupport.h"
#include "theme/themes/Theme.h"

namespace {

using namespace Gdiplus;

constexpr ARGB kCanvas = 0xFFD8D8D8;

ARGB Theme(int id) { return GetSchematicThemeValue(id).m_argb; }

// A symbol made by hand: its parts are drawn the way a component draws them.
struct PartList {
  std::vector<std::unique_ptr<CGraphicsObj>> parts;
  template <typename T>
  T* Add(T* part) {
    parts.emplace_back(part);
    return part;
  }
  void Draw(Graphics* g, float s, PointF origin) {
    CPrimitiveSymbol symbol;
    for (auto& p : parts) symbol.m_parts.push_back(p.get());
    symbol.DrawParts(g, s, origin, true);
    symbol.DrawParts(g, s, origin, false);
    symbol.m_parts.clear();  // owned here
  }
};

// A standard primitive 12 wide with a title, three inputs (two in a group), one output.
void AddStandard(PartList& list, bool property, int title64) {
  list.Add(new CGOStdPrimitiveBackground(RectF(0, 0, 12, 9)))->SetPropertyMode(property);
  list.Add(new CGOStdPrimitiveTitle(RectF(0, 0, 12, 0), "Gain", title64));
  auto* in0 = list.Add(new CGOStdPrimitiveInputLabel(0, "In", 0));
  in0->SetRect(RectF(0, 2.2f, 4, 1.6f));
  auto* in1 = list.Add(new CGOStdPrimitiveInputLabel(1, "Mod", 0));
  in1->SetRect(RectF(0, 4.2f, 4, 1.6f));
  in1->SetDisabled(true);
  auto* group = list.Add(new CGOStdPrimitiveInputGroupLabel(1, 2, "Ctl"));
  group->SetRect(RectF(4, 4.2f, 3, 3.6f));
  auto* out = list.Add(new CGOStdPrimitiveOutputLabel(0, "Out", 0));
  out->SetRect(RectF(8, 2.2f, 4, 1.6f));
}

TEST(PrimitivePartsDrawing, GoldenStandardAndBodies) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  const float s = 12;
  Bitmap* b = drawing.NewBitmap("parts", 600, 300, kCanvas);
  {
    Graphics g(b);
    PartList list;
    AddStandard(list, false, 1);
    list.Draw(&g, s, PointF(1, 1));
    PartList prop;
    AddStandard(prop, true, 0);  // property look and the "32" badge
    prop.Draw(&g, s, PointF(15, 1));
    PartList bodies;
    bodies.Add(new CGOEditPrimitiveBackground(0, RectF(0, -0.4f, 12, 2.8f)))->SetPropertyMode(true);
    bodies.Add(new CGOEditPrimitiveEditArea(0, RectF(1, 0, 9, 2)))->SetText("12.5");
    bodies.Add(new CGOEditPrimitiveDragArea(RectF(10, 0, 1, 2)));
    bodies.Draw(&g, s, PointF(30, 2));
    PartList more;
    more.Add(new CGOInlinePrimitiveBackground(0, "B2T", RectF(0, 0, 4, 2)));
    more.Add(new CGOInlinePrimitiveBackground(1, "B2F", RectF(5, 0, 4, 2)));
    more.Add(new CGOInlinePrimitiveBackground(2, "m", RectF(10, 0, 4, 2)));
    more.Add(new CGOInOutPrimitiveBackground(1, "Seq", RectF(0, 3, 12, 3)));
    more.Add(new CGOTriggerPrimitiveButton(RectF(13, 3, 3, 3)));
    more.Draw(&g, s, PointF(30, 7));
    PartList round;
    const char* glyphs[] = {"Add", "Sub", "Div", "Mul", "Mod",   "Star", "Pow",   "<",     ">",
                            "<=",  ">=",  "<<",  ">>",  "Or",    "Xor",  "BitOr", "Atan2", "Hypot",
                            "a",   "U"};
    for (int i = 0; i < 20; ++i)
      round.Add(new CGORoundPrimitiveBackground(i % 3, glyphs[i], RectF(5.0f * (i % 10), 5.0f * (i / 10), 4, 4)));
    round.Draw(&g, s, PointF(1, 13));
  }
  const twtest::GoldenResult r = twtest::CompareWithGolden(*b, "drawing/primitive-parts.png", 24, 600);
  EXPECT_TRUE(r.ok) << r.message;
}

// The colour that covers most of a pixel rectangle.
ARGB Dominant(Bitmap* b, int x0, int y0, int x1, int y1) {
  std::vector<std::pair<ARGB, int>> counts;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      ARGB c = b->GetPixel(x, y).GetValue();
      auto it = std::find_if(counts.begin(), counts.end(), [c](auto& p) { return p.first == c; });
      if (it == counts.end())
        counts.emplace_back(c, 1);
      else
        ++it->second;
    }
  return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

TEST(PrimitivePartsDrawing, KindsOutsideTheTablesDrawAsKindZero) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  Bitmap* b = drawing.NewBitmap("kinds", 200, 40, kCanvas);
  {
    Graphics g(b);
    PartList list;
    list.Add(new CGOEditPrimitiveBackground(9, RectF(0, 0, 4, 4)));
    list.Add(new CGOInlinePrimitiveBackground(-1, "", RectF(5, 0, 4, 4)));
    list.Add(new CGOInOutPrimitiveBackground(7, "", RectF(10, 0, 4, 4)));
    list.Add(new CGORoundPrimitiveBackground(3, "", RectF(15, 0, 4, 4)));
    list.Add(new CGOEditPrimitiveEditArea(4, RectF(20, 0, 4, 4)));
    list.Draw(&g, 8, PointF(0, 0));
  }
  // Centre of each body: the fill of kind 0 of its table.
  const int fills[] = {181, 154, 163, 172, 184};
  for (int i = 0; i < 5; ++i) EXPECT_PIXEL_NEAR(b, 40 * i + 16, 16, Theme(fills[i]), 2);
}

TEST(PrimitivePartsDrawing, DisabledLabelsAndTheirEnabledColours) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  Bitmap* b = drawing.NewBitmap("labels", 160, 60, kCanvas);
  CGOStdPrimitiveInputLabel in(0, "", 0);
  CGOStdPrimitiveOutputLabel out(0, "", 0);
  in.SetRect(RectF(0, 2.2f, 8, 1.6f));
  out.SetRect(RectF(10, 2.2f, 8, 1.6f));
  {
    Graphics g(b);
    in.Draw(&g, 8, PointF(0, 0));
    out.Draw(&g, 8, PointF(0, 0));
    in.SetDisabled(true);
    out.SetDisabled(true);
    in.Draw(&g, 8, PointF(0, 2));
    out.Draw(&g, 8, PointF(0, 2));
  }
  EXPECT_PIXEL_NEAR(b, 20, 24, Theme(136), 2);
  EXPECT_PIXEL_NEAR(b, 100, 24, Theme(138), 2);
  EXPECT_PIXEL_NEAR(b, 20, 40, Theme(140), 2);
  EXPECT_PIXEL_NEAR(b, 100, 40, Theme(142), 2);
  EXPECT_EQ(in.GetColour(), Theme(141));
  EXPECT_EQ(out.GetColour(), Theme(143));
  // The input label is square on the left and round on the right; the output label the reverse.
  EXPECT_PIXEL_NEAR(b, 1, 19, Theme(136), 2);
  EXPECT_PIXEL_NEAR(b, 63, 19, kCanvas, 2);
  EXPECT_PIXEL_NEAR(b, 81, 19, kCanvas, 2);
  EXPECT_PIXEL_NEAR(b, 143, 19, Theme(138), 2);
}

TEST(PrimitivePartsDrawing, PropertyTabShapesBodyAndShadowOnly) {
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  const float s = 8;
  for (bool property : {false, true}) {
    Bitmap* b = drawing.NewBitmap(property ? "tab" : "notab", 160, 120, kCanvas);
    PartList list;
    list.Add(new CGOStdPrimitiveBackground(RectF(0, 0, 10, 8)))->SetPropertyMode(property);
    list.Add(new CGORoundPrimitiveBackground(0, "", RectF(12, 0, 4, 4)))->SetPropertyMode(property);
    {
      Graphics g(b);
      list.Draw(&g, s, PointF(1, 1));
    }
    // Body pixels 8..88 x 8..72. Half an ellipse under the bottom-right corner (mark rectangle
    // 65.6, 62, 22.4 x 20), and the shadow of the tab below it, moved by the default (0.4, 0.4).
    const ARGB below = b->GetPixel(84, 77).GetValue();
    const ARGB shadow = b->GetPixel(80, 83).GetValue();
    if (property) {
      EXPECT_TRUE(twtest::ColorNear(below, Theme(132), 2)) << twtest::ColorText(below);
      EXPECT_FALSE(twtest::ColorNear(shadow, kCanvas, 2)) << twtest::ColorText(shadow);
    } else {
      EXPECT_FALSE(twtest::ColorNear(below, Theme(132), 2)) << twtest::ColorText(below);
      EXPECT_TRUE(twtest::ColorNear(shadow, kCanvas, 2)) << twtest::ColorText(shadow);
    }
    // The P mark's stem at 0.45 of the mark's width (x 75.7), from 0.55 of its height down.
    const ARGB stem = Dominant(b, 75, 74, 77, 78);
    EXPECT_EQ(twtest::ColorNear(stem, Theme(153), 24), property) << twtest::ColorText(stem);
    // The round body looks the same either way: nothing below it.
    EXPECT_PIXEL_NEAR(b, static_cast<int>(16.5f * s), static_cast<int>(6.2f * s), kCanvas, 2);
  }
}

TEST(PrimitivePartsDrawing, TitleHeightAndBadgeShift) {
  CGOStdPrimitiveTitle title(RectF(0, 0, 9, 4), "T", 0);
  EXPECT_FLOAT_EQ(title.GetRect().Height, 1.5f);
  title.SetRect(RectF(1, 2, 7, 0));
  EXPECT_TRUE(title.GetRect().Equals(RectF(1, 2, 7, 1.5f)));
}

// Mean x of the title text's dark pixels, relative to the title's centre, in grid units.
float TextOffset(float titleWidth, int badge) {
  const float s = 16;
  Bitmap b(static_cast<int>((titleWidth + 2) * s), static_cast<int>(3 * s), PixelFormat32bppARGB);
  {
    Graphics g(&b);
    g.Clear(Color(kCanvas));
    CGOStdPrimitiveTitle title(RectF(0, 0, titleWidth, 0), "T", badge);
    title.Draw(&g, s, PointF(1, 1));
  }
  double sum = 0;
  int n = 0;
  for (int y = 0; y < static_cast<int>(b.GetHeight()); ++y)
    for (int x = 0; x < static_cast<int>(b.GetWidth()); ++x) {
      const ARGB c = b.GetPixel(x, y).GetValue();
      if (((c >> 16) & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 100) {
        sum += x;
        ++n;
      }
    }
  return n ? static_cast<float>(sum / n / s) - (1 + titleWidth / 2) : 99.0f;
}

TEST(PrimitivePartsDrawing, BadgeShiftsATightTitleRight) {
  twtest::UseTestFonts();
  cattest::GridMeasurer measurer;  // "T" measures 1 unit: the badged title needs 4
  SetTextMeasurer(&measurer);
  struct Case {
    float width;
    int badge;
    float shift;
  } cases[] = {{5, 0, 0.5f}, {4.5f, 0, 0.75f}, {4, 0, 0}, {6, 0, 0}, {5, 1, 0}};
  for (const Case& c : cases) EXPECT_NEAR(TextOffset(c.width, c.badge), c.shift, 0.1f) << c.width << " " << c.badge;
  SetTextMeasurer(nullptr);
}

TEST(PrimitivePartsDrawing, ButtonSettersAnswerWhetherTheyChanged) {
  struct Button : CGOButton {
    using CGOButton::CGOButton;
    void Draw(Graphics*, float, PointF) override {}
  } button(RectF(0, 0, 2, 2), false);
  EXPECT_FALSE(button.IsVisible());
  EXPECT_EQ(button.GetId(), 0);
  EXPECT_FALSE(button.SetFlag1(false));
  EXPECT_TRUE(button.SetFlag1(true));
  EXPECT_FALSE(button.SetFlag1(true));
  EXPECT_TRUE(button.SetFlag3(true));
  EXPECT_TRUE(button.GetFlag1() && !button.GetFlag2() && button.GetFlag3());
}

}  // namespace
