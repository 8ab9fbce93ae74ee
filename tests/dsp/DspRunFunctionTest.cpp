// Built-in functions run through the program runner, against C++ references: the table
// functions exactly against the "sine" table, the x87 functions within 1e-6 relative of libm.
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "asm/run/WaveTables.h"
#include "tests/dsp/DspRunFixture.h"

namespace {

using dsprun::Doubles;
using dsprun::Floats;
using dsprun::Ints;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

class DspRunFunction : public dsprun::RunFixture {
 protected:
  void ExpectRelative(const char* name, const Doubles& want) {
    const Floats got = GetFloats(name);
    for (int lane = 0; lane < 4; ++lane)
      EXPECT_NEAR(got[lane], want[lane], 1e-6 * std::fabs(want[lane])) << name << " lane " << lane;
  }
};

// The table entry the generated code reads for a phase: phase x 65536 (+ a quarter period for
// the cosine) in float, truncated, wrapped by the mask.
float TableValue(float phase, float quarter) {
  const float scaled = phase * 65536.0f + quarter;
  return GetSineTableF()[static_cast<int32_t>(scaled) & 65535];
}

TEST_F(DspRunFunction, TableFunctionsReadTheSineTable) {
  Load("float p, s, c, t; int ip; float si;\ns = sin1(p); c = cos1(p); t = tan1(p); si = sin1(ip);\n");
  const Floats phases{0.25f, 1.25f, -0.1f, 0.3f};
  Set("p", phases);
  Set("ip", Ints{0, 1, -2, 3});
  Run();
  Floats s, c, t;
  for (int lane = 0; lane < 4; ++lane) {
    s[lane] = TableValue(phases[lane], 0);
    c[lane] = TableValue(phases[lane], 16384.0f);
    t[lane] = s[lane] / c[lane];
  }
  ExpectFloatBits("s", s);
  ExpectFloatBits("c", c);
  ExpectFloatBits("t", t);
  EXPECT_EQ(GetFloats("s")[0], 1.0f);
  EXPECT_EQ(GetFloats("s")[1], 1.0f);  // a whole period later: the same entry
  EXPECT_EQ(GetFloats("s")[2], GetSineTableF()[58983]);  // -6553.6 truncates to -6553, masked
  ExpectFloatBits("si", Floats{0, 0, 0, 0});  // whole periods of an int phase
}

TEST_F(DspRunFunction, ExpAndLogarithmsOnTheX87) {
  Load("float x, y, e, l, l2, l10;\ne = exp(x); l = ln(y); l2 = log2(y); l10 = log10(y);\n");
  const Floats x{0, 1, -2.5f, 10};
  const Floats y{1, 0.5f, 10, 1000};
  Set("x", x);
  Set("y", y);
  Run();
  const double e = 2.71828183f;  // the float e that the code raises to the power
  Doubles we, wl, wl2, wl10;
  for (int lane = 0; lane < 4; ++lane) {
    we[lane] = std::pow(e, static_cast<double>(x[lane]));
    wl[lane] = std::log(static_cast<double>(y[lane]));
    wl2[lane] = std::log2(static_cast<double>(y[lane]));
    wl10[lane] = std::log10(static_cast<double>(y[lane]));
  }
  ExpectRelative("e", we);
  ExpectRelative("l", wl);
  ExpectRelative("l2", wl2);
  ExpectRelative("l10", wl10);
}

TEST_F(DspRunFunction, RoundingFunctions) {
  Load("float x; double dx; int fl, ce, r, dfl, dce, dr, folded;\n"
       "fl = floor(x); ce = ceil(x); r = round(x); dfl = floor(dx); dce = ceil(dx); dr = round(dx);\n"
       "folded = round(2.5);\n");
  Set("x", Floats{-1.5f, 2.5f, -2, 2.7f});
  Set("dx", Doubles{-1.5, 2.5, -2, 3.5});
  Run();
  EXPECT_EQ(GetInts("fl"), (Ints{-2, 2, -2, 2}));
  EXPECT_EQ(GetInts("ce"), (Ints{-1, 3, -2, 3}));
  EXPECT_EQ(GetInts("r"), (Ints{-2, 2, -2, 3}));  // halves to even at run time
  EXPECT_EQ(GetInts("dfl"), (Ints{-2, 2, -2, 3}));
  EXPECT_EQ(GetInts("dce"), (Ints{-1, 3, -2, 4}));
  EXPECT_EQ(GetInts("dr"), (Ints{-2, 2, -2, 4}));
  EXPECT_EQ(GetInts("folded"), (Ints{3, 3, 3, 3}));  // the fold rounds halves away from zero
}

TEST_F(DspRunFunction, MinAndMaxPassTheSourceOperandOnNaN) {
  Load("float a, b, mn, mx, rmn, rmx; int ia, ib, imn, imx; double da, db, dmn;\n"
       "mn = min(a, b); mx = max(a, b); rmn = min(a * 1, b); rmx = max(a * 1, b);\n"
       "imn = min(ia, ib); imx = max(ia, ib); dmn = min(da, db);\n");
  const Floats a{kNaN, 1, kNaN, 2}, b{1, kNaN, kNaN, 3};
  Set("a", a);
  Set("b", b);
  Set("ia", Ints{5, -3, INT_MIN, 7});
  Set("ib", Ints{2, 4, 0, INT_MAX});
  Set("da", Doubles{NAN, 1, -0.5, 2});
  Set("db", Doubles{1, NAN, 0.5, 3});
  Run();
  // Neither argument in a register: R = b, then minps R,a (R < a ? R : a). A register first
  // argument: minps a,b (a < b ? a : b).
  Floats mn, mx, rmn, rmx;
  for (int lane = 0; lane < 4; ++lane) {
    mn[lane] = b[lane] < a[lane] ? b[lane] : a[lane];
    mx[lane] = b[lane] > a[lane] ? b[lane] : a[lane];
    rmn[lane] = a[lane] < b[lane] ? a[lane] : b[lane];
    rmx[lane] = a[lane] > b[lane] ? a[lane] : b[lane];
  }
  ExpectFloatBits("mn", mn);
  ExpectFloatBits("mx", mx);
  ExpectFloatBits("rmn", rmn);
  ExpectFloatBits("rmx", rmx);
  EXPECT_TRUE(std::isnan(GetFloats("mn")[0]) && GetFloats("mn")[1] == 1.0f);
  EXPECT_EQ(GetInts("imn"), (Ints{2, -3, INT_MIN, 7}));
  EXPECT_EQ(GetInts("imx"), (Ints{5, 4, 0, INT_MAX}));
  ExpectDoubleBits("dmn", Doubles{NAN, 1, -0.5, 2});
}

TEST_F(DspRunFunction, SqrtSignAndAbs) {
  Load("float x, sq, sg, ab, sqi, cs; int i, sgi, abi; double d, sqd, sgd;\n"
       "sq = sqrt(x); sqi = sqrt(i); sqd = sqrt(d); sg = sign(x); sgi = sign(i); sgd = sign(d);\n"
       "ab = abs(x); abi = abs(i); cs = sign(-0.0);\n");
  const float inf = std::numeric_limits<float>::infinity();
  Set("x", Floats{-0.0f, 2, -3, -inf});
  Set("i", Ints{-5, 0, 9, INT_MIN});
  Set("d", Doubles{-0.0, 2, 0.0, -1e300});
  Run();
  ExpectFloatBits("sq", Floats{-0.0f, std::sqrt(2.0f), std::sqrt(-3.0f), std::sqrt(-inf)});
  ExpectFloatBits("sqi", Floats{std::sqrt(-5.0f), 0, 3, std::sqrt(static_cast<float>(INT_MIN))});
  ExpectDoubleBits("sqd", Doubles{-0.0, std::sqrt(2.0), 0.0, std::sqrt(-1e300)});
  ExpectFloatBits("sg", Floats{-1, 1, -1, -1});  // sign(-0.0) is -1
  EXPECT_EQ(GetInts("sgi"), (Ints{-1, 1, 1, -1}));
  ExpectDoubleBits("sgd", Doubles{-1, 1, 1, -1});
  ExpectFloatBits("ab", Floats{0, 2, 3, inf});
  EXPECT_EQ(GetInts("abi"), (Ints{5, 0, 9, INT_MIN}));
  ExpectFloatBits("cs", Floats{-1, -1, -1, -1});
}

}  // namespace
