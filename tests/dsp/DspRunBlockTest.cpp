// Hop, loop and stage blocks run through the program runner: on which frames and how often their
// statements run, against counts worked out here.
#include <string>
#include <vector>

#include "tests/dsp/DspRunFixture.h"

namespace {

using dsprun::Doubles;
using dsprun::Floats;
using dsprun::Ints;

class DspRunBlock : public dsprun::RunFixture {
 protected:
  void ExpectAllLanes(const char* name, float value, int frame) {
    EXPECT_EQ(GetFloats(name), (Floats{value, value, value, value})) << name << " after frame " << frame;
  }
};

TEST_F(DspRunBlock, HopsRunOnMultiplesOfTheirSizeAndNest) {
  Load("float h4, h2, h2h8, h8h2, h8192;\n"
       "hop(4) { h4 = h4 + 1; }\n"
       "hop(2) { h2 = h2 + 1; hop(8) { h2h8 = h2h8 + 1; } }\n"
       "hop(8) { hop(2) { h8h2 = h8h2 + 1; } }\n"
       "hop(8192) { h8192 = h8192 + 1; }\n");
  std::vector<int> ranH4;
  float previous = 0;
  for (int frame = 0; frame < 16; ++frame) {
    Run();
    const float now = GetFloats("h4")[0];
    if (now != previous) ranH4.push_back(frame);
    previous = now;
    ExpectAllLanes("h2", static_cast<float>(frame / 2 + 1), frame);
    ExpectAllLanes("h2h8", static_cast<float>(frame / 8 + 1), frame);
    ExpectAllLanes("h8h2", static_cast<float>(frame / 8 + 1), frame);
  }
  EXPECT_EQ(ranH4, (std::vector<int>{0, 4, 8, 12}));
  Run(8192 - 16);
  ExpectAllLanes("h8192", 1, 8191);
  Run();
  ExpectAllLanes("h8192", 2, 8192);
}

TEST_F(DspRunBlock, LoopsRunTheirCountWithinOneFrame) {
  Load("float n3, n1, n32768, n32769, n0, nx, nd, ni, nested, x;\nint k; double dk;\n"
       "loop(3) { n3 = n3 + 1; }\n"
       "loop(1) { n1 = n1 + 1; }\n"
       "loop(0x8000) { n32768 = n32768 + 1; }\n"
       "loop(32769) { n32769 = n32769 + 1; }\n"
       "loop(0) { n0 = n0 + 1; }\n"
       "loop(x) { nx = nx + 1; }\n"
       "loop(k) { ni = ni + 1; }\n"
       "loop(dk) { nd = nd + 1; }\n"
       "loop(2) { loop(0x10) { nested = nested + 1; } }\n");
  // A count of 1 writes no loop lines at all.
  EXPECT_EQ(Text().find("// Loop (1)"), std::string::npos) << Text();
  struct Case {
    float x;
    int32_t k;
    double dk;
    float nx, ni, nd;
  };
  // An expression count is limited to 32768, runs at least once and is rounded to nearest even;
  // an int or double count counts its value.
  const Case cases[] = {
      {40000, 5, 7, 32768, 5, 7}, {-3, 0, -2, 1, 1, 1}, {2.5f, 1, 3.5, 2, 1, 4}, {32768, 40000, 1e9, 32768, 32768, 32768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ASSERT_TRUE(runner_.Reset());
    Set("x", Floats{c.x, 1, 1, 1});
    Set("k", Ints{c.k, 1, 1, 1});
    Set("dk", Doubles{c.dk, 1, 1, 1});
    Run();
    ExpectAllLanes("n3", 3, 0);
    ExpectAllLanes("n1", 1, 0);
    ExpectAllLanes("n32768", 32768, 0);
    ExpectAllLanes("n32769", 32768, 0);
    ExpectAllLanes("n0", 1, 0);
    ExpectAllLanes("nx", c.nx, 0);
    ExpectAllLanes("ni", c.ni, 0);
    ExpectAllLanes("nd", c.nd, 0);
    ExpectAllLanes("nested", 32, 0);
  }
}

TEST_F(DspRunBlock, StagesRunInOrderAroundStageTwoAndStageZeroOnceAtInit) {
  Load("float trace, init, frames;\n"
       "stage(3) { trace = trace * 10 + 3; }\n"
       "trace = trace * 10 + 2; frames = frames + 1;\n"
       "stage(0) { init = init + 1; trace = 0; }\n"
       "stage(0x1) { trace = 1; }\n");
  ExpectAllLanes("init", 1, -1);
  ExpectAllLanes("frames", 0, -1);
  Run();
  ExpectAllLanes("trace", 123, 0);
  Run(4);
  ExpectAllLanes("trace", 123, 4);
  ExpectAllLanes("init", 1, 4);
  ExpectAllLanes("frames", 5, 4);
  ASSERT_TRUE(runner_.Reset());
  ExpectAllLanes("init", 1, -1);
}

// A value assigned before a block is read after the block's label as the block left it: the hop
// changes it on even frames only, the loop on every pass.
TEST_F(DspRunBlock, ValuesReadAfterBlocksAreTheBlocksResults) {
  Load("float a, y, z, w, h;\n"
       "y = a + 1;\n"
       "hop(2) { y = y * 2; }\n"
       "z = y;\n"
       "loop(3) { w = w + y; y = y + 1; }\n"
       "h = y;\n");
  Set("a", Floats{1, 1, 1, 1});
  float w = 0;
  for (int frame = 0; frame < 4; ++frame) {
    Run();
    const float y0 = frame % 2 == 0 ? 4.0f : 2.0f;
    w += y0 + (y0 + 1) + (y0 + 2);
    ExpectAllLanes("z", y0, frame);
    ExpectAllLanes("w", w, frame);
    ExpectAllLanes("h", y0 + 3, frame);
  }
}

}  // namespace
