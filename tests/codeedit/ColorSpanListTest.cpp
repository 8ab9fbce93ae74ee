// Colour spans: sorting and gap filling as the editor paints a line from them.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "codeedit/ColorSpanList.h"

namespace {

// "first-last:colour" per span, for compact expectations.
std::string Text(const CColorSpanList& list) {
  std::string out;
  for (const ColorSpan& s : list.Spans()) {
    if (!out.empty()) out += ' ';
    out += std::to_string(s.first) + '-' + std::to_string(s.last) + ':' + std::to_string(s.color);
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<ColorSpan> added;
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
  for (const Case& c : cases) {
    CColorSpanList list;
    for (const ColorSpan& s : c.added) list.Add(s.first, s.last, s.color);
    list.Normalize(c.length);
    EXPECT_EQ(Text(list), c.normalized) << c.name;
  }
}

TEST(ColorSpanList, NormalizeTwiceChangesNothing) {
  CColorSpanList list;
  list.Add(4, 5, 0x0000FF);
  list.Add(1, 1, 0xFF0000);
  list.Normalize(8);
  const std::string once = Text(list);
  list.Normalize(8);
  EXPECT_EQ(Text(list), once);
}
