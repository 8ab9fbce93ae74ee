// The index pills of the array builder and splitter, checked at chosen pixels: one grey pill per
// element connector, none beside the free one, on the builder's left and the splitter's right.
#include "catalogue/PrimitiveSymbol.h"
#include "platform/gdiplus/base/GdiplusStatus.h"
#include "platform/gdiplus/classes/Image.h"
#include "tests/values/ValuesTestKit.h"
#include "values/support/IndexLabels.h"

namespace {

constexpr float kZoom = 10.0f;
constexpr Gdiplus::ARGB kGrey = 0xFF808080;

class IndexLabelsTest : public ValuesTest {
 protected:
  IndexLabelsTest() { Gdiplus::GdiplusStartupOnce(); }
  // The component's body drawn at a grid origin on a transparent picture.
  std::unique_ptr<Gdiplus::Bitmap> Render(CInst* inst, Gdiplus::PointF origin = Gdiplus::PointF(1.0f, 1.0f)) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(200, 200);
    Gdiplus::Graphics g(bitmap.get());
    g.Clear(Gdiplus::Color(0));
    inst->DrawBody(&g, origin, kZoom);
    return bitmap;
  }
  static Gdiplus::ARGB At(const Gdiplus::Bitmap& b, float gx, float gy) {
    return b.GetPixel(static_cast<int>(gx * kZoom), static_cast<int>(gy * kZoom)).GetValue();
  }
};

TEST_F(IndexLabelsTest, OnePillPerElementConnectorButTheFreeOne) {
  CInst* builder = Make(1059);
  FeedFloat(builder, 0, 1.0f);
  FeedFloat(builder, 1, 2.0f);
  ASSERT_EQ(builder->GetInputCount(), 3);
  auto picture = Render(builder);
  // Pill i spans y 1 + 2.2 + 2i .. + 1.6 from x 1; sample its straight left part.
  EXPECT_EQ(At(*picture, 1.3f, 3.4f), kGrey);
  EXPECT_EQ(At(*picture, 1.3f, 5.4f), kGrey);
  EXPECT_EQ(At(*picture, 1.3f, 7.4f), 0u);  // the free input has none
  EXPECT_EQ(At(*picture, 1.3f, 2.9f), 0u);  // above the first pill
  // The rounded end: the corner of the pill's box stays empty, its middle is filled.
  EXPECT_EQ(At(*picture, 3.95f, 3.25f), 0u);
  EXPECT_EQ(At(*picture, 3.7f, 4.0f), kGrey);

  CInst* splitter = Make(1063);
  Connect(splitter->GetOutputAt(0), Adopt(new Probe(root))->AddIn(CT_Float));
  ASSERT_EQ(splitter->GetOutputCount(), 2);
  const float width = splitter->GetSymbol()->m_bounds.Width;
  const Gdiplus::PointF origin(8.0f, 1.0f);  // room on the left whatever the symbol's width
  picture = Render(splitter, origin);
  const Gdiplus::RectF pill = IndexLabelRect(origin, 0, IndexLabelSide{false, width});
  EXPECT_EQ(pill.X + pill.Width, origin.X + width - 2.0f);
  EXPECT_EQ(At(*picture, pill.X + pill.Width - 0.3f, 3.4f), kGrey);  // straight right part
  EXPECT_EQ(At(*picture, pill.X + 0.05f, 3.25f), 0u);                // rounded left corner
  EXPECT_EQ(At(*picture, pill.X + pill.Width - 0.3f, 5.4f), 0u);      // the free output
}

TEST_F(IndexLabelsTest, PillsWidenWithTheDigitsOfTheIndex) {
  const IndexLabelSide side{true, 8.0f};
  EXPECT_EQ(IndexLabelRect(Gdiplus::PointF(0, 0), 0, side).Width, 3.0f);
  EXPECT_EQ(IndexLabelRect(Gdiplus::PointF(0, 0), 9, side).Width, 3.0f);
  EXPECT_FLOAT_EQ(IndexLabelRect(Gdiplus::PointF(0, 0), 10, side).Width, 3.4f);
  EXPECT_FLOAT_EQ(IndexLabelRect(Gdiplus::PointF(0, 0), 100, side).Width, 3.8f);
  EXPECT_FLOAT_EQ(IndexLabelRect(Gdiplus::PointF(0, 0), 4, side).Y, 10.2f);
}

}  // namespace
