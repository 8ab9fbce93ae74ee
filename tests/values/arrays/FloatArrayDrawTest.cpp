// The array drawn with a pen.
#include "tests/values/ValuesTestKit.h"
#include "values/arrays/InstFloatArrayDraw.h"

namespace {

// Draws into a ten-element array by firing the component's inputs, then compares the array and
// what reached the sink. SetUp links a probe to each value input; a test changes a probe's field
// and fires an input, which makes the component read it. The component remembers the last pen
// point between triggers, so the order of DrawAt calls decides the result.
enum { kSize = 0, kIndex = 1, kValue = 2, kPen = 3, kDraw = 4, kContent = 5 };

class FloatArrayDrawTest : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    draw = Make<CInstFloatArrayDraw>(613);
    sink = Watch(draw);
    size = FeedInt(draw, kSize, 10);  // linking the size input sizes the array at once
    index = FeedInt(draw, kIndex, 0);
    value = FeedFloat(draw, kValue, 0.0f);
    pen = FeedBool(draw, kPen, false);
    content = FeedArray(draw, kContent, {});
    sink->fired.clear();
  }
  // One draw trigger at (i, v) with the pen as given; answers whether output 0 fired.
  bool DrawAt(int32_t i, float v, bool down = true) {
    index->number = i;
    value->value = v;
    pen->flag = down;
    sink->fired.clear();
    Fire(draw, kDraw);
    return !sink->fired.empty();
  }

  CInstFloatArrayDraw* draw = nullptr;
  Probe* sink = nullptr;
  Probe* size = nullptr;
  Probe* index = nullptr;
  Probe* value = nullptr;
  Probe* pen = nullptr;
  Probe* content = nullptr;
};

TEST_F(FloatArrayDrawTest, ASegmentEndsWhereTheNextOneStarts) {
  ASSERT_EQ(draw->GetArray(), FloatArray(10, 0.0f));
  EXPECT_TRUE(DrawAt(2, 1.0f));
  EXPECT_TRUE(DrawAt(6, 3.0f));
  // The line climbs (3 - 1) / (6 - 2) = 0.5 per index over elements 2 to 5. Element 6 is left out
  // until the repeated call at the same point writes it.
  EXPECT_EQ(draw->GetArray(), (FloatArray{0, 0, 1.0f, 1.5f, 2.0f, 2.5f, 0, 0, 0, 0}));
  EXPECT_TRUE(DrawAt(6, 3.0f));
  EXPECT_EQ(draw->GetArray()[6], 3.0f);
  // Nothing changes: nothing fires.
  EXPECT_FALSE(DrawAt(6, 3.0f));
}

TEST_F(FloatArrayDrawTest, DrawsBackwardsAndStopsWhenThePenIsUp) {
  DrawAt(6, 3.0f);
  DrawAt(2, 1.0f);
  // The end point is left out in this direction too, so element 2 stays 0.
  EXPECT_EQ(draw->GetArray(), (FloatArray{0, 0, 0, 1.5f, 2.0f, 2.5f, 3.0f, 0, 0, 0}));
  EXPECT_FALSE(DrawAt(8, 5.0f, false));
  EXPECT_FALSE(DrawAt(9, 5.0f, false));
  EXPECT_EQ(draw->GetArray()[8], 0.0f);
  // A new stroke starts where the pen goes down again.
  EXPECT_TRUE(DrawAt(9, 4.0f));
  EXPECT_EQ(draw->GetArray()[9], 4.0f);
  // A line from the earlier pen point at index 2 would have filled element 8.
  EXPECT_EQ(draw->GetArray()[8], 0.0f);
}

TEST_F(FloatArrayDrawTest, IndicesAreBoundToTheArray) {
  DrawAt(100, 7.0f);
  EXPECT_EQ(draw->GetArray()[9], 7.0f);
  // The segment to index 0 ends before it: its end point is the start of the next segment.
  DrawAt(-5, 1.0f);
  EXPECT_EQ(draw->GetArray()[0], 0.0f);
  // Index -5 is bound to 0, so the line falls 6/9 per index from 7 at index 9: about 6.33 at
  // element 8 and 1.67 at element 1.
  EXPECT_FLOAT_EQ(draw->GetArray()[1], 7.0f - 8.0f * (6.0f / 9.0f));
  EXPECT_FLOAT_EQ(draw->GetArray()[8], 7.0f - 6.0f / 9.0f);
}

TEST_F(FloatArrayDrawTest, ShrinkingDuringAStrokeWritesOnlyInsideTheArray) {
  DrawAt(9, 1.0f);
  size->number = 4;
  Fire(draw, kSize);
  EXPECT_TRUE(DrawAt(0, 5.0f));
  ASSERT_EQ(draw->GetArray().size(), 4u);
  // The line still starts at index 9, beyond the shrunken array, and rises 4/9 per index. Element
  // 3 is six steps along and gets about 3.67.
  EXPECT_FLOAT_EQ(draw->GetArray()[3], 1.0f + 6.0f * (4.0f / 9.0f));
  // Drawing on an empty array changes nothing.
  size->number = 0;
  Fire(draw, kSize);
  EXPECT_FALSE(DrawAt(3, 2.0f));
  EXPECT_TRUE(draw->GetArray().empty());
}

TEST_F(FloatArrayDrawTest, SizeGrowsWithZerosShrinksFromTheEndAndFiresOnChange) {
  DrawAt(9, 2.0f);
  struct Case {
    int32_t size;
    size_t length;
    bool fires;
  } cases[] = {{12, 12, true}, {12, 12, false}, {3, 3, true}, {-1, 0, true}, {-1, 0, false}};
  for (const Case& c : cases) {
    size->number = c.size;
    sink->fired.clear();
    const TriggerId id = Fire(draw, kSize);
    EXPECT_EQ(draw->GetArray().size(), c.length) << c.size;
    ASSERT_EQ(sink->fired.size(), c.fires ? 1u : 0u) << c.size;
    if (c.fires) {
      EXPECT_EQ(sink->fired[0].second, id);
    }
  }
  size->number = 12;
  Fire(draw, kSize);
  // Element 9 held 2 before the shrink; growing again must not bring it back.
  EXPECT_EQ(draw->GetArray(), FloatArray(12, 0.0f));
}

TEST_F(FloatArrayDrawTest, ContentIsCutOrPaddedToTheCurrentLengthWithoutFiring) {
  content->floats = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Fire(draw, kContent);
  EXPECT_EQ(draw->GetArray(), (FloatArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  content->floats = {5, 6};
  Fire(draw, kContent);
  EXPECT_EQ(draw->GetArray(), (FloatArray{5, 6, 0, 0, 0, 0, 0, 0, 0, 0}));
  content->floats.clear();
  Fire(draw, kContent);
  content->hasArray = false;
  Fire(draw, kContent);
  // An empty and a missing array both leave the last content in place.
  EXPECT_EQ(draw->GetArray(), (FloatArray{5, 6, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(sink->fired.empty());
}

}  // namespace
