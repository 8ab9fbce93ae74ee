// Colour spans: sorting and gap filling, the slice of one line from a whole-text list, copies.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "codeedit/text/ColorSpanList.h"

namespace {

// "first-last:colour" per span, for compact expectations.
std::string Text(const CColorSpanList& list) {
  std::string out;
  for (const SColorSpan& s : list.Spans()) {
    if (!out.empty()) out += ' ';
    // Colours print in decimal, so 0x0000FF shows as 255 and 0xFF0000 as 16711680 in the expected
    // strings.
    out += std::to_string(s.nFirst) + '-' + std::to_string(s.nLast) + ':' + std::to_string(s.crColour);
  }
  return out;
}

// Spans are added in the order of `added`, both ends inclusive: {2, 3, 1} covers characters 2 and
// 3, and a line of length 10 ends at offset 9.
struct Case {
  const char* name;
  std::vector<SColorSpan> added;
  int32_t length;
  const char* normalized;
};

}  // namespace

TEST(ColorSpanList, NormalizeSortsAndFillsGaps) {
  const std::vector<Case> cases = {
      {"empty line", {}, 0, ""},
      {"no spans fill the whole line", {}, 5, "0-4:0"},
      {"gaps before, between and after", {{6, 7, 2}, {2, 3, 1}}, 10, "0-1:0 2-3:1 4-5:0 6-7:2 8-9:0"},
      {"covering spans leave nothing to fill", {{0, 4, 9}}, 5, "0-4:9"},
      {"a span of one character", {{2, 2, 5}}, 4, "0-1:0 2-2:5 3-3:0"},
      {"equal starts keep their order", {{1, 2, 7}, {1, 3, 8}}, 4, "0-0:0 1-2:7 1-3:8"},
      {"overlaps are kept, the gap after the longer one filled", {{0, 5, 1}, {2, 3, 2}}, 8, "0-5:1 2-3:2 6-7:0"},
      {"a span past the end is kept, no fill beyond the length", {{2, 9, 3}}, 4, "0-1:0 2-9:3"},
      {"a span that starts past the end", {{6, 7, 3}}, 4, "0-3:0 6-7:3"},
      {"negative length only sorts", {{3, 4, 1}, {0, 1, 2}}, -1, "0-1:2 3-4:1"},
      {"largest offset does not wrap", {{0, INT_MAX, 1}}, 10, "0-2147483647:1"},
  };
  // For spans 6-7 and 2-3 with length 10, sorting puts 2-3 first, then the uncovered offsets 0-1,
  // 4-5 and 8-9 come in as spans of colour 0.
  for (const Case& c : cases) {
    CColorSpanList list;
    for (const SColorSpan& s : c.added) list.Add(s.nFirst, s.nLast, s.crColour);
    list.Normalize(c.length);
    EXPECT_EQ(Text(list), c.normalized) << c.name;
  }
}

// The first call turns 1-1 and 4-5 into a gapless row: 0-0, 1-1, 2-3, 4-5, 6-7. The second must
// find nothing to add, so the fill spans have to count as coverage themselves.
TEST(ColorSpanList, NormalizeTwiceChangesNothing) {
  CColorSpanList list;
  list.Add(4, 5, 0x0000FF);
  list.Add(1, 1, 0xFF0000);
  list.Normalize(8);
  const std::string once = Text(list);
  list.Normalize(8);
  EXPECT_EQ(Text(list), once);
}

TEST(ColorSpanList, SliceOfAWholeTextList) {
  constexpr uint32_t red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00;
  struct SliceCase {
    const char* name;
    std::vector<SColorSpan> whole;
    // Both bounds are inclusive, so a line without characters is given as last = first - 1, here 5
    // and 4.
    int32_t first, last;
    const char* slice;
  };
  const std::vector<SliceCase> cases = {
      {"no spans: one span of colour 0", {}, 10, 14, "0-4:0"},
      {"a later span wins over an earlier one", {{0, 9, red}, {3, 4, blue}}, 0, 9, "0-2:255 3-4:16711680 5-9:255"},
      {"an earlier span is covered by a later one", {{3, 4, blue}, {0, 9, red}}, 0, 9, "0-9:255"},
      {"an empty line", {{0, 9, red}}, 5, 4, ""},
      {"a span around the line, re-based", {{5, 20, green}}, 8, 12, "0-4:65280"},
      {"neighbours of one colour join, gaps are 0", {{0, 1, red}, {2, 3, red}, {6, 6, blue}}, 0, 7,
       "0-3:255 4-5:0 6-6:16711680 7-7:0"},
      {"spans outside the line are ignored", {{0, 3, red}, {20, 30, blue}}, 5, 9, "0-4:0"},
  };
  for (const SliceCase& c : cases) {
    CColorSpanList whole;
    for (const SColorSpan& s : c.whole) whole.Add(s.nFirst, s.nLast, s.crColour);
    // The slice's offsets count from the line's start: whole-text offsets 8 to 12 inside the span
    // 5-20 come out as 0-4. Unlike Normalize, which keeps overlaps, this constructor resolves
    // them, the span added last winning.
    EXPECT_EQ(Text(CColorSpanList(whole, c.first, c.last)), c.slice) << c.name;
  }
}

TEST(ColorSpanList, SpansCopiesAndTheDefaultSpan) {
  const SColorSpan built(0, 3, 255, 0, 0);
  EXPECT_EQ(built.crColour, 0x0000FFu);
  // Red sits in the lowest byte and blue in the highest of the three, so 0x12, 0x34, 0x56 pack to
  // 0x563412.
  EXPECT_EQ(SColorSpan(0, 0, 0x12, 0x34, 0x56).crColour, 0x563412u);
  CColorSpanList list;
  list.Add(1, 2, 7);
  const SColorSpan none = list.GetSpan(-1);
  EXPECT_EQ(none.nFirst, -1);
  EXPECT_EQ(none.nLast, -1);
  EXPECT_EQ(none.crColour, 0xFFFFFFu);
  // With one span in the list, index 1 is the first past its end and gives the same default span
  // as -1.
  EXPECT_EQ(list.GetSpan(1).nFirst, -1);
  // A copy is a value of its own.
  CColorSpanList copy(list);
  list.Add(5, 6, 8);
  EXPECT_EQ(copy.GetCount(), 1);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(copy.GetSpan(0).crColour, 7u);
}
