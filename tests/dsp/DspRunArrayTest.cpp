// Array elements, channel selections and the named constants run through the program runner,
// against lanes worked out here.
#include <cmath>
#include <limits>
#include <string>

#include "tests/dsp/DspRunFixture.h"

namespace {

using dsprun::Doubles;
using dsprun::Floats;
using dsprun::Ints;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

class DspRunArray : public dsprun::RunFixture {
 protected:
  // Element k, lane j of the float array holds 10k + j; of the double array 100k + j + 0.5.
  void FillArrays(const char* floats, const char* doubles, int size) {
    for (int k = 0; k < size; ++k)
      for (int j = 0; j < 4; ++j) {
        if (floats) Element<float>(floats, k)[j] = static_cast<float>(10 * k + j);
        if (doubles) Element<double>(doubles, k)[j] = 100.0 * k + j + 0.5;
      }
  }
};

TEST_F(DspRunArray, IndicesAreClampedAndTruncatedPerLane) {
  // Each lane of the index addresses its own element; constant indices fold to one element.
  Load("float a[8]; double d[8];\nfloat i, rf, c1, c2, c3, cnan; int k; double di, dr, rk; float rd;\n"
       "rf = a[i]; rk = d[k]; rd = a[k]; dr = d[di];\n"
       "c1 = a[-1]; c2 = a[1.5]; c3 = a[7.9]; cnan = a[0.0/0.0];\n");
  FillArrays("a", "d", 8);
  Set("i", Floats{-1, 1.5f, 7.9f, kNaN});
  Set("k", Ints{3, 0, 5, 9});
  Set("di", Doubles{2.9, -0.5, 6, 100});
  Run();
  EXPECT_EQ(GetFloats("rf"), (Floats{0, 11, 72, 3}));
  EXPECT_EQ(GetFloats("rd"), (Floats{30, 1, 52, 73}));  // int 3 is element 3
  EXPECT_EQ(GetDoubles("rk"), (Doubles{300.5, 1.5, 502.5, 703.5}));
  EXPECT_EQ(GetDoubles("dr"), (Doubles{200.5, 1.5, 602.5, 703.5}));  // a double index uses all four lanes
  EXPECT_EQ(GetFloats("c1"), (Floats{0, 1, 2, 3}));
  EXPECT_EQ(GetFloats("c2"), (Floats{10, 11, 12, 13}));
  EXPECT_EQ(GetFloats("c3"), (Floats{70, 71, 72, 73}));
  EXPECT_EQ(GetFloats("cnan"), (Floats{0, 1, 2, 3}));  // a NaN index is element 0
}

TEST_F(DspRunArray, StoresScatterPerLaneAndCompoundStoresGatherFirst) {
  Load("float a[4]; double d[4]; int n[4];\nfloat i, v; double dv; int iv;\n"
       "a[i] = v; d[i] = dv; n[i] = iv;\n"
       "a[3] += v; a[i] += 1; d[i] *= 2; n[i] -= 1;\n"
       "a[1]{0,2} = 7;\n");
  Set("i", Floats{0, 1, 2, 3});
  Set("v", Floats{1.5f, 2.5f, 3.5f, 4.5f});
  Set("dv", Doubles{0.25, 0.5, 0.75, 1.25});
  Set("iv", Ints{-10, 20, -30, 40});
  Run();
  // Lane j of element j took lane j of the value; the other lanes stayed 0, then +1.
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j) {
      SCOPED_TRACE(testing::Message() << "element " << k << " lane " << j);
      const float v[4] = {1.5f, 2.5f, 3.5f, 4.5f};
      const double dv[4] = {0.25, 0.5, 0.75, 1.25};
      const int32_t iv[4] = {-10, 20, -30, 40};
      float fa = (k == j ? v[j] : 0) + (k == 3 ? v[j] : 0) + (k == j ? 1 : 0);
      if (k == 1 && (j == 0 || j == 2)) fa = 7;
      EXPECT_EQ(Element<float>("a", k)[j], fa);
      EXPECT_EQ(Element<double>("d", k)[j], k == j ? dv[j] * 2 : 0.0);
      EXPECT_EQ(Element<int32_t>("n", k)[j], k == j ? iv[j] - 1 : 0);
    }
}

TEST_F(DspRunArray, EveryReadAndWriteSelection) {
  Load("float x, w0, w1, w2, w3, w4, r0, r1, r2, r3, e0, e1, e2, e3; int ix, iw0, iw1;\n"
       "double dx, dw0, dw1, dw2, dr0, dr1, dr2; float a[2]; float i;\n"
       "w0{0,2} = x; w1(1) = x; w2{1,3}(2) = x; w3{0,1,2,3} = x; w4{3} = x;\n"
       "iw0{1,2} = ix; iw1(3) = ix;\n"
       "dw0(2) = dx; dw1{0,3} = dx; dw2{1}(3) = dx;\n"
       "r0 = x{1,3}; r1 = x(2); r2 = x{0,2}(3); r3 = x{0,1,2,3};\n"
       "dr0 = dx{0,3}; dr1 = dx(1); dr2 = dx{2}(0);\n"
       "e0 = a[i]{1}; e1 = a[1](3); e2 = a[i]{0,3}(2); e3 = a[i(1)];\n");
  const Floats x{1, 2, 3, 4};
  const Doubles dx{0.1, 0.2, 0.3, 0.4};
  for (const char* name : {"w0", "w1", "w2", "w3", "w4"}) Set(name, Floats{-1, -1, -1, -1});
  Set("iw0", Ints{-1, -1, -1, -1});
  Set("iw1", Ints{-1, -1, -1, -1});
  for (const char* name : {"dw0", "dw1", "dw2"}) Set(name, Doubles{-1, -1, -1, -1});
  Set("x", x);
  Set("ix", Ints{10, 20, 30, 40});
  Set("dx", dx);
  Set("i", Floats{1, 0, 1, 0});
  FillArrays("a", nullptr, 2);
  Run();
  EXPECT_EQ(GetFloats("w0"), (Floats{1, -1, 3, -1}));
  EXPECT_EQ(GetFloats("w1"), (Floats{2, 2, 2, 2}));
  EXPECT_EQ(GetFloats("w2"), (Floats{-1, 3, -1, 3}));
  EXPECT_EQ(GetFloats("w3"), x);
  EXPECT_EQ(GetFloats("w4"), (Floats{-1, -1, -1, 4}));
  EXPECT_EQ(GetInts("iw0"), (Ints{-1, 20, 30, -1}));
  EXPECT_EQ(GetInts("iw1"), (Ints{40, 40, 40, 40}));
  EXPECT_EQ(GetDoubles("dw0"), (Doubles{0.3, 0.3, 0.3, 0.3}));
  EXPECT_EQ(GetDoubles("dw1"), (Doubles{0.1, -1, -1, 0.4}));
  EXPECT_EQ(GetDoubles("dw2"), (Doubles{-1, 0.4, -1, -1}));
  EXPECT_EQ(GetFloats("r0"), (Floats{0, 2, 0, 4}));
  EXPECT_EQ(GetFloats("r1"), (Floats{3, 3, 3, 3}));
  EXPECT_EQ(GetFloats("r2"), (Floats{4, 0, 4, 0}));
  EXPECT_EQ(GetFloats("r3"), x);
  EXPECT_EQ(GetDoubles("dr0"), (Doubles{0.1, 0, 0, 0.4}));
  EXPECT_EQ(GetDoubles("dr1"), (Doubles{0.2, 0.2, 0.2, 0.2}));
  EXPECT_EQ(GetDoubles("dr2"), (Doubles{0, 0, 0.1, 0}));
  // Element lanes: a[1] lane j is 10 + j, a[0] lane j is j.
  EXPECT_EQ(GetFloats("e0"), (Floats{0, 1, 0, 0}));
  EXPECT_EQ(GetFloats("e1"), (Floats{13, 13, 13, 13}));
  EXPECT_EQ(GetFloats("e2"), (Floats{12, 0, 0, 2}));
  // The index's selection stays with the index: all four lanes of element 0.
  EXPECT_EQ(GetFloats("e3"), (Floats{0, 1, 2, 3}));
}

TEST_F(DspRunArray, ElementSelectionHoldsWhateverTheIndexReadSelected) {
  // The index reads all four lanes through a selection; the element's own {1,2} still clears
  // lanes 0 and 3.
  Load("float a[2]; float i, e, f;\ne = a[i{0,1,2,3}]{1,2}; f = a[i{0,1,2,3}](3);\n");
  FillArrays("a", nullptr, 2);
  Set("i", Floats{1, 0, 1, 0});
  Run();
  EXPECT_EQ(GetFloats("e"), (Floats{0, 1, 12, 0}));
  EXPECT_EQ(GetFloats("f"), (Floats{13, 3, 13, 3}));
}

TEST_F(DspRunArray, NamedConstantsAndTheirSelectedReads) {
  Load("float PI, E, SQRT2, fp, fe, fs, sel; double DPI, DE, DSQRT2, dp, de, ds;\n"
       "fp = PI; fe = E; fs = SQRT2; dp = DPI; de = DE; ds = DSQRT2; sel = PI(0);\n");
  Set("PI", Floats{9, 9, 9, 9});
  Run();
  const float pi = static_cast<float>(3.141592653589793);
  EXPECT_EQ(GetFloats("fp"), (Floats{pi, pi, pi, pi}));
  EXPECT_EQ(GetFloats("fe")[2], static_cast<float>(2.718281828459045));
  EXPECT_EQ(GetFloats("fs")[3], static_cast<float>(1.4142135623730951));
  ExpectDoubleBits("dp", Doubles{M_PI, M_PI, M_PI, M_PI});
  ExpectDoubleBits("de", Doubles{M_E, M_E, M_E, M_E});
  ExpectDoubleBits("ds", Doubles{M_SQRT2, M_SQRT2, M_SQRT2, M_SQRT2});
  // With a selection the variable is read.
  EXPECT_EQ(GetFloats("sel"), (Floats{9, 9, 9, 9}));
}

}  // namespace
