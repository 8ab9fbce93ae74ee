// The text view's search in a range against python3's own search of generated texts (find_oracle.py):
// case, whole words, ranges, wrap-around, both directions.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/codeedit/TextViewFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// Turns pairs of hex digits into bytes, so "6162" gives "ab". Texts travel as hex because the >>
// reads below split on whitespace, which a line may itself contain.
std::string FromHex(const std::string& hex) {
  std::string out;
  // An empty token could not be read back with >>, so "-" stands for an empty string.
  if (hex == "-") return out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

class TextViewFindTest : public twtest::TextViewFixture {};

TEST_F(TextViewFindTest, SearchInARangeAgreesWithPython) {
  const std::string oracle = twtest::SourceDir() + "/tests/codeedit/find_oracle.py";
  for (int seed : {1, 2}) {
    std::string out;
    ASSERT_EQ(twtest::RunCommand({"python3", oracle, "--seed", std::to_string(seed), "--count", "600"}, &out), 0);
    std::istringstream in(out);
    std::vector<std::string> lines;
    std::string kind;
    int queries = 0, failures = 0;
    while (in >> kind) {
      if (kind == "L") {
        std::string hex;
        in >> hex;
        lines.push_back(FromHex(hex));
        continue;
      }
      // The view is filled once per seed, at the first query, so every "L" record has to come
      // before it; a line read later would not reach the view.
      if (queries == 0) SetLines(lines);
      std::string what;
      CPoint start, begin, end, expected;
      unsigned flags = 0;
      int wrap = 0;
      in >> what >> start.x >> start.y >> begin.x >> begin.y >> end.x >> end.y >> flags >> wrap >> expected.x >> expected.y;
      ++queries;
      CPoint found(-1, -1);
      // A miss is compared as (-1, -1), whatever the call left in found.
      if (!view->FindTextInRange(FromHex(what).c_str(), start, begin, end, flags, wrap != 0, &found)) found = CPoint(-1, -1);
      if (found == expected) continue;
      // Only the first ten mismatches per seed are printed, but all are counted.
      if (++failures <= 10) {
        ADD_FAILURE() << "seed " << seed << ": \"" << FromHex(what) << "\" from " << twtest::Pos(start) << " in "
                      << twtest::Pos(begin) << ".." << twtest::Pos(end) << " flags " << flags << " wrap " << wrap
                      << ": found " << twtest::Pos(found) << ", python " << twtest::Pos(expected);
      }
    }
    // Output that stops early would end the loop without a mismatch; the count catches that.
    EXPECT_EQ(queries, 600) << seed;
    EXPECT_EQ(failures, 0) << seed;
  }
}

TEST_F(TextViewFindTest, RangeEndAndWholeTextDownwards) {
  SetLines({"xxxxxab", "xxxxxab", "xxxxxab"});
  CPoint found;
  EXPECT_FALSE(view->FindTextInRange("ab", CPoint(0, 2), CPoint(0, 0), CPoint(5, 2), 0, false, &found))
      << "a hit at the range's end is outside it";
  ASSERT_TRUE(view->FindTextInRange("ab", CPoint(0, 1), CPoint(0, 0), CPoint(5, 2), 0, false, &found));
  EXPECT_EQ(twtest::Pos(found), "5,1");
  EXPECT_FALSE(view->FindTextInRange("ab", CPoint(0, 1), CPoint(3, 1), CPoint(3, 1), 0, true, &found)) << "an empty range";
}

}  // namespace
