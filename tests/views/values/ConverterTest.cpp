// Area, point-array and grid/pixel converters and the text measure, on a real engine.
#include "platform/gdiplus/classes/Gdiplus.h"
#include "tests/views/DialogTestKit.h"
#include "views/values/InstAreaConverters.h"
#include "views/values/InstTextMeasure.h"

namespace {

// The converters work on demand: a request pulls from the linked ViewProbe sources and answers
// with a number or a pointer, so tests change a probe and ask again. Ids matter here. A new id
// starts a new pass, while repeating one must not fire a second trigger or measure the text again.
// What happens without input differs by component: the area splitter keeps its last area, whereas
// the union and the point array answer null.
class ConverterTest : public ViewsTest {};

TEST_F(ConverterTest, AreasToFloatsAndBack) {
  auto* split = Make<CInstAreaToFloat>(130);
  ViewProbe* source = FeedArea(split, 0, Gdiplus::RectF(1, 2, 3, 4));
  using namespace AreaToFloatPins::Out;
  EXPECT_EQ(split->R2L_GetFloat(NewId(), kX), 1.0f);
  EXPECT_EQ(split->R2L_GetFloat(NewId(), kHeight), 4.0f);
  // Output 4 lies past the four parts of an area and answers 0.
  EXPECT_EQ(split->R2L_GetFloat(NewId(), 4), 0.0f);
  source->hasArea = false;  // the last area seen stays
  EXPECT_EQ(split->R2L_GetFloat(NewId(), kWidth), 3.0f);
  OutputRecorder out(*this, split);
  split->L2R_TriggerId(NewId(), 0);
  EXPECT_EQ(out.Take(), (std::vector<int>{0, 1, 2, 3}));

  auto* join = Make<CInstFloatToArea>(54);
  FeedFloat(join, FloatToAreaPins::In::kX, 5.0f);
  FeedFloat(join, FloatToAreaPins::In::kHeight, 7.0f);
  FeedFloat(join, FloatToAreaPins::In::kHeight, 1.0f);  // links add up
  // The two height links give 7 + 1 = 8; Y and width have no link and count as 0.
  EXPECT_TRUE(RectIs(*join->R2L_GetArea(NewId(), 0), 5, 0, 0, 8));
}

TEST_F(ConverterTest, UnionOfTwoAreasOrOfWhatIsThere) {
  auto* unite = Make<CInstAreaUnion>(133);
  ViewProbe* second = FeedArea(unite, AreaUnionPins::In::kSecond, Gdiplus::RectF(3, 1, 1, 4));
  // The addresses are compared because a lone area is handed on as the source's own object, not as
  // a copy.
  EXPECT_EQ(unite->R2L_GetArea(NewId(), 0), &second->area);  // only input 1 linked
  ViewProbe* first = FeedArea(unite, AreaUnionPins::In::kFirst, Gdiplus::RectF(0, 0, 2, 2));
  // The right edge is 3 + 1 = 4 and the bottom edge 1 + 4 = 5, both from the second area.
  EXPECT_TRUE(RectIs(*unite->R2L_GetArea(NewId(), 0), 0, 0, 4, 5));
  first->hasArea = false;
  second->hasArea = false;
  EXPECT_EQ(unite->R2L_GetArea(NewId(), 0), nullptr);

  OutputRecorder out(*this, unite);
  const TriggerId id = NewId();
  unite->L2R_TriggerId(id, 0);
  unite->L2R_TriggerId(id, 1);  // the same pass through both inputs fires once
  EXPECT_EQ(out.Take().size(), 1u);
}

TEST_F(ConverterTest, PointArrayOfTheShorterList) {
  auto* points = Make<CInstGraphToPA>(242);
  ViewProbe* xs = Feed(points, GraphToPaPins::In::kXValues, CT_FloatArray, [](ViewProbe& p) { p.floats = {1, 2, 3, 4, 5}; });
  Feed(points, GraphToPaPins::In::kYValues, CT_FloatArray, [](ViewProbe& p) { p.floats = {10, 20, 30}; });
  const PointArray* pa = points->R2L_GetPointArray(NewId(), 0);
  ASSERT_NE(pa, nullptr);
  ASSERT_EQ(pa->size(), 3u);
  // Values pair up by index: the last point joins 3 and 30, and the X values 4 and 5 are dropped.
  EXPECT_TRUE(PointIs((*pa)[2], 3, 30));
  // One missing list is enough for null, even though the Y values are still there.
  xs->hasArray = false;
  EXPECT_EQ(points->R2L_GetPointArray(NewId(), 0), nullptr);
  EXPECT_FALSE(points->TriggerOnLinkChange(0));
}

TEST_F(ConverterTest, GridAndPixelsAtAFixedEightAnyZoom) {
  // These four components are created as plain CInst, so the number given to Make alone selects
  // the conversion.
  auto* toPixel = Make<CInst>(422);
  auto* toGrid = Make<CInst>(424);
  FeedFloat(toPixel, 0, 2.5f);
  FeedFloat(toGrid, 0, 20.0f);
  // One grid unit is 8 pixels: 2.5 * 8 = 20, and 20 / 8 = 2.5 on the way back.
  EXPECT_EQ(toPixel->R2L_GetFloat(NewId(), 0), 20.0f);
  EXPECT_EQ(toGrid->R2L_GetFloat(NewId(), 0), 2.5f);

  auto* areaToPixel = Make<CInst>(423);
  auto* areaToGrid = Make<CInst>(425);
  EXPECT_TRUE(RectIs(*areaToPixel->R2L_GetArea(NewId(), 0), 0, 0, 0, 0));  // unlinked
  FeedArea(areaToPixel, 0, Gdiplus::RectF(1, 2, 3, 4));
  FeedArea(areaToGrid, 0, Gdiplus::RectF(8, 16, 4, 2));
  EXPECT_TRUE(RectIs(*areaToPixel->R2L_GetArea(NewId(), 0), 8, 16, 24, 32));
  // Position and size are both divided by 8, with fractions kept: 4 / 8 = 0.5 and 2 / 8 = 0.25.
  EXPECT_TRUE(RectIs(*areaToGrid->R2L_GetArea(NewId(), 0), 1, 2, 0.5f, 0.25f));

  OutputRecorder out(*this, areaToGrid);
  const TriggerId id = NewId();
  areaToGrid->L2R_TriggerId(id, 0);
  areaToGrid->L2R_TriggerId(id, 0);
  EXPECT_EQ(out.Take().size(), 1u);
}

TEST_F(ConverterTest, TextMeasuredOncePerRequestAndOnlyWithAWindow) {
  auto* measure = Make<CInstMeasureText>(1015);
  using namespace MeasureTextPins::In;
  ViewProbe* text = FeedString(measure, kText, "Hello");
  FeedArea(measure, kBox, Gdiplus::RectF(0, 0, 40, 10));
  ViewProbe* font = Feed(measure, kFont, CT_Font, [](ViewProbe& p) {
    p.font = std::make_unique<Gdiplus::Font>(std::string("Liberation Sans"), 2.0f, 0, Gdiplus::UnitPixel);
  });

  // Without a schematic window the area keeps its last value (here the start value).
  EXPECT_TRUE(RectIs(*measure->R2L_GetArea(NewId(), 0), 0, 0, 0, 0));

  TestSchematicWindow window;
  synth->SetSchematicWindow(&window);
  // Copied by value, since later checks compare against this area after the component has measured
  // again.
  const AreaValue first = *measure->R2L_GetArea(NewId(), 0);
  // The limits are wide because the exact size depends on the font's metrics and the text
  // renderer.
  EXPECT_GT(first.Width, 3.0f);
  EXPECT_LT(first.Width, 10.0f);
  EXPECT_GT(first.Height, 1.5f);
  EXPECT_LT(first.Height, 4.0f);
  // Centred by the default format in the 40 x 10 box (as the drawing library places it: well
  // away from the left and top edges).
  EXPECT_NEAR(first.X + first.Width / 2, 20.0f, 1.5f);
  EXPECT_NEAR(first.Y + first.Height / 2, 5.0f, 1.5f);

  // Counting the pulls on the text input shows whether a measurement took place; only the
  // difference matters, as earlier requests pulled too.
  const size_t pulls = text->pulls.size();
  const TriggerId id = NewId();
  measure->R2L_GetArea(id, 0);
  measure->R2L_GetArea(id, 0);
  EXPECT_EQ(text->pulls.size(), pulls + 1);  // measured once for the request

  text->text = "Hello, wider world";
  EXPECT_GT(measure->R2L_GetArea(NewId(), 0)->Width, first.Width * 2);
  font->font.reset();  // the fallback font is 1 pixel high
  EXPECT_LT(measure->R2L_GetArea(NewId(), 0)->Height, first.Height);
  text->text = "";
  // Empty text resets the area to zero instead of keeping the previous one.
  EXPECT_TRUE(RectIs(*measure->R2L_GetArea(NewId(), 0), 0, 0, 0, 0));

  text->text = "Hello";
  // Measures once more so that there is a non-zero area to keep; the empty text has just cleared
  // it.
  measure->R2L_GetArea(NewId(), 0);
  // Detaching the window sets up the last check, and also keeps synth from holding a pointer to a
  // local that is about to go out of scope.
  synth->SetSchematicWindow(nullptr);
  const AreaValue kept = *measure->R2L_GetArea(NewId(), 0);
  EXPECT_GT(kept.Width, 0.0f);  // the previous area
}

}  // namespace
