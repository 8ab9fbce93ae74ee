// Translated code run through the program runner where the text alone cannot show the fault:
// lane masks that must keep every bit, and the values the generated code really computes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "dsp/translator/DspProgramRunner.h"

namespace {

// A test loads code, sets the lanes of named variables, runs frames and reads lanes back.
// GoogleTest builds a new fixture for each test, so nothing carries over in runner_.
class DspTranslateRun : public ::testing::Test {
 protected:
  void Load(const std::string& code) {
    ASSERT_TRUE(runner_.LoadDsp(CString(code))) << code << "\n"
                                                << runner_.Error().GetString() << "\n"
                                                << runner_.AssemblerText().GetString();
  }
  void Run(int frames = 1) { ASSERT_TRUE(runner_.RunFrames(frames)) << runner_.Error().GetString(); }
  CDspProgramRunner runner_;
};

// Every pairing of condition type and value type: a true lane gives the true value bit for bit,
// a false lane the false value.
TEST_F(DspTranslateRun, ConditionalMaskKeepsEveryBit) {
  // Each row holds a letter for the result's name and the condition itself. With the value names
  // this gives twelve results, such as rfxf and rdxi.
  const char* conditions[][2] = {{"f", "a < b"}, {"i", "ia == ib"}, {"d", "da < db"}, {"p", "p"}};
  const char* values[][3] = {{"float", "xf", "yf"}, {"double", "xd", "yd"}, {"int", "xi", "yi"}};
  std::string code =
      "float a, b, xf, yf;\ndouble da, db, xd, yd;\nint ia, ib, xi, yi;\nbool p;\n";
  // Statements gather apart from the declarations because the language rejects a declaration after
  // the first statement.
  std::string statements;
  for (auto& c : conditions) {
    for (auto& v : values) {
      std::string r = std::string("r") + c[0] + v[1];
      code += std::string(v[0]) + " " + r + ";\n";
      statements += r + " = " + c[1] + " ? " + v[1] + " : " + v[2] + ";\n";
    }
  }
  Load(code + statements);
  // The inputs make every condition true in lanes 0 and 2 and false in lanes 1 and 3; for ia == ib
  // the pairs are 1 and 1, 1 and 2, 3 and 3, 4 and 5.
  const float a[4] = {1, 2, 1, 2}, b[4] = {2, 1, 2, 1};
  const double da[4] = {1, 2, 1, 2}, db[4] = {2, 1, 2, 1};
  const int32_t ia[4] = {1, 1, 3, 4}, ib[4] = {1, 2, 3, 5};
  const bool p[4] = {true, false, true, false};
  const float xf[4] = {1.0f / 3, -0.0f, 7.5f, 1e-30f}, yf[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  const double xd[4] = {1.0 / 3, -0.0, 7.5, 1e-300}, yd[4] = {0.1, 0.2, 0.3, 0.4};
  // -1 and INT32_MIN sit in true lanes, so a mask that lost a bit, the sign included, would change
  // the result.
  const int32_t xi[4] = {-1, 123456789, INT32_MIN, 7}, yi[4] = {11, 12, 13, 14};
  ASSERT_TRUE(runner_.SetFloatLanes("a", a) && runner_.SetFloatLanes("b", b));
  ASSERT_TRUE(runner_.SetDoubleLanes("da", da) && runner_.SetDoubleLanes("db", db));
  ASSERT_TRUE(runner_.SetIntLanes("ia", ia) && runner_.SetIntLanes("ib", ib));
  ASSERT_TRUE(runner_.SetBoolLanes("p", p));
  ASSERT_TRUE(runner_.SetFloatLanes("xf", xf) && runner_.SetFloatLanes("yf", yf));
  ASSERT_TRUE(runner_.SetDoubleLanes("xd", xd) && runner_.SetDoubleLanes("yd", yd));
  ASSERT_TRUE(runner_.SetIntLanes("xi", xi) && runner_.SetIntLanes("yi", yi));
  Run();
  for (auto& c : conditions) {
    std::string base = std::string("r") + c[0];
    float rf[4];
    double rd[4];
    int32_t ri[4];
    ASSERT_TRUE(runner_.GetFloatLanes(CString(base + "xf"), rf));
    ASSERT_TRUE(runner_.GetDoubleLanes(CString(base + "xd"), rd));
    ASSERT_TRUE(runner_.GetIntLanes(CString(base + "xi"), ri));
    for (int lane = 0; lane < 4; ++lane) {
      bool t = lane % 2 == 0;
      float wf = t ? xf[lane] : yf[lane];
      double wd = t ? xd[lane] : yd[lane];
      // Bytes are compared because == would take -0.0 and 0.0 as equal.
      EXPECT_EQ(std::memcmp(&rf[lane], &wf, 4), 0) << base << " float lane " << lane << ": " << rf[lane];
      EXPECT_EQ(std::memcmp(&rd[lane], &wd, 8), 0) << base << " double lane " << lane << ": " << rd[lane];
      EXPECT_EQ(ri[lane], t ? xi[lane] : yi[lane]) << base << " int lane " << lane;
    }
  }
}

// Element k lane j of an array holds 10k + j; every lane addresses its own element.
TEST_F(DspTranslateRun, ArrayIndicesPerLaneClampedAndConverted) {
  // The store to a[fi] comes last so that the three reads still see the values filled in below;
  // run first, it would make x[0] 100.
  Load("float a[4] = {0,1,2,3}, fi, v, x, y, z;\nint ii;\nint n[4];\n"
       "x = a[fi];\ny = a[ii];\nz = a[fi(3)];\na[fi] = v;\n");
  float* data = nullptr;
  ASSERT_GE(runner_.VarOffset("a"), 0);
  // The offset counts bytes, hence the step through char*. The pointer is kept so that the same
  // memory can be checked after the run.
  data = reinterpret_cast<float*>(reinterpret_cast<char*>(runner_.Data()->Data()) + runner_.VarOffset("a"));
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j) data[4 * k + j] = static_cast<float>(10 * k + j);
  const float nan = std::nanf("");
  const float fi[4] = {-1.0f, 1.5f, 7.9f, nan};
  const int32_t ii[4] = {3, 2, 1, 0};
  const float v[4] = {100, 101, 102, 103};
  ASSERT_TRUE(runner_.SetFloatLanes("fi", fi) && runner_.SetIntLanes("ii", ii) && runner_.SetFloatLanes("v", v));
  Run();
  float x[4], y[4], z[4];
  ASSERT_TRUE(runner_.GetFloatLanes("x", x) && runner_.GetFloatLanes("y", y) && runner_.GetFloatLanes("z", z));
  const int element[4] = {0, 1, 3, 0};  // -1, 1.5, 7.9 and NaN clamped and truncated
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(x[j], 10 * element[j] + j) << "lane " << j;
    EXPECT_EQ(y[j], 10 * ii[j] + j) << "int index, lane " << j;
    // fi(3) is the NaN lane, which gives element 0 to all lanes, yet each still reads its own lane
    // of that element: z is 0, 1, 2, 3.
    EXPECT_EQ(z[j], 10 * element[3] + j) << "the index's selection stays in the index, lane " << j;
  }
  // The scatter: lane j of element element[j]; lane 3 and lane 0 both address element 0.
  EXPECT_EQ(data[0], 100);
  EXPECT_EQ(data[4 + 1], 101);
  EXPECT_EQ(data[12 + 2], 102);
  EXPECT_EQ(data[3], 103);
  // Only lane 1 addressed element 1, so lane 0 of that element keeps the 10 it was filled with.
  EXPECT_EQ(data[4 + 0], 10);
}

TEST_F(DspTranslateRun, BlocksCountFramesAndRuns) {
  // The inner hop(8) is reached only on frames where hop(4) runs; of the 16 frames, 0 and 8
  // satisfy both. Stage 0 sets hops once before the frames, though it stands last in the text.
  Load("int n;\nfloat hops, inner, runs, clamp;\nhop(4) { hops += 1; hop(8) { inner += 1; } }\n"
       "loop(n) { runs += 1; }\nloop(40000.0) { clamp += 1; }\nstage(0) { hops = 100; }");
  const int32_t n[4] = {5, 0, 0, 0};
  ASSERT_TRUE(runner_.SetIntLanes("n", n));
  Run(16);
  float hops[4], inner[4], runs[4], clamp[4];
  ASSERT_TRUE(runner_.GetFloatLanes("hops", hops) && runner_.GetFloatLanes("inner", inner));
  ASSERT_TRUE(runner_.GetFloatLanes("runs", runs) && runner_.GetFloatLanes("clamp", clamp));
  EXPECT_EQ(hops[0], 104);  // the init stage's 100, then frames 0, 4, 8 and 12
  EXPECT_EQ(inner[0], 2);   // frames 0 and 8
  EXPECT_EQ(runs[0], 16 * 5);
  // 40000 is cut to 32768 passes per frame, 524288 in 16 frames. Whole numbers up to 2^24 are
  // exact in a float, so counting by 1 loses nothing and equality holds.
  EXPECT_EQ(clamp[0], 16 * 32768);
}

TEST_F(DspTranslateRun, TableAndX87Functions) {
  Load("float ph, s, c, t, e, l, m;\ns = sin1(ph);\nc = cos1(ph);\nt = tan1(ph);\ne = exp(ph);\nl = ln(ph);\n"
       "m{1}(1) = log2(ph);");
  const float ph[4] = {0.25f, 1.25f, -0.1f, 2.0f};
  // -7 is none of the logarithms of ph, so a lane that still holds it was not written.
  const float before[4] = {-7, -7, -7, -7};
  ASSERT_TRUE(runner_.SetFloatLanes("ph", ph) && runner_.SetFloatLanes("m", before));
  Run();
  float s[4], c[4], t[4], e[4], l[4], m[4];
  ASSERT_TRUE(runner_.GetFloatLanes("s", s) && runner_.GetFloatLanes("c", c) && runner_.GetFloatLanes("t", t));
  ASSERT_TRUE(runner_.GetFloatLanes("e", e) && runner_.GetFloatLanes("l", l) && runner_.GetFloatLanes("m", m));
  EXPECT_EQ(s[0], 1.0f);
  // Only the fraction of the phase counts: 1.25 cycles lands on the same table step as 0.25.
  EXPECT_EQ(s[1], s[0]);
  EXPECT_EQ(std::abs(c[0]) < 1e-6f, true) << c[0];
  // -0.1 cycles wraps to step 65536 - 6553 by the mask.
  EXPECT_NEAR(s[2], std::sin(2 * M_PI * 58983 / 65536.0), 1e-6);
  EXPECT_EQ(t[2], s[2] / c[2]);
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(e[j], std::pow(2.71828183f, ph[j]), 1e-6 * std::abs(e[j])) << j;
    // Lane 2 holds -0.1, which has no real logarithm, so l is not checked there.
    if (ph[j] > 0) {
      EXPECT_NEAR(l[j], std::log(ph[j]), 1e-6) << j;
    }
  }
  EXPECT_NEAR(m[1], std::log2(1.25), 1e-6);
  EXPECT_EQ(m[0], -7);
  EXPECT_EQ(m[2], -7);
}

}  // namespace
