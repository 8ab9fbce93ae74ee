// Translated DSP code run through the program runner, against results computed here in C++
// (this file is compiled without fused multiply-adds, so float expressions round as the SSE code
// does). Power on floats runs on the x87 at extended precision: within 1e-6 relative.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dsp/translator/DspProgramRunner.h"

namespace {

using Ints = std::array<int32_t, 4>;
using Floats = std::array<float, 4>;
using Doubles = std::array<double, 4>;

constexpr int32_t kTrue = -1;  // a lane mask with every bit set

int32_t Bits(float f) {
  int32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

class DspRun : public ::testing::Test {
 protected:
  void Load(const char* code) {
    loaded_ = runner_.LoadDsp(code);
    ASSERT_TRUE(loaded_) << code << "\n" << runner_.Error().GetString() << "\n" << runner_.AssemblerText().GetString();
  }
  void Set(const char* name, const Ints& v) { ASSERT_TRUE(runner_.SetIntLanes(name, v.data())) << name; }
  void Set(const char* name, const Floats& v) { ASSERT_TRUE(runner_.SetFloatLanes(name, v.data())) << name; }
  void Set(const char* name, const Doubles& v) { ASSERT_TRUE(runner_.SetDoubleLanes(name, v.data())) << name; }
  void Run() { ASSERT_TRUE(runner_.RunFrames(1)) << runner_.Error().GetString(); }
  Ints GetInts(const char* name) {
    Ints v{};
    EXPECT_TRUE(runner_.GetIntLanes(name, v.data())) << name;
    return v;
  }
  Floats GetFloats(const char* name) {
    Floats v{};
    EXPECT_TRUE(runner_.GetFloatLanes(name, v.data())) << name;
    return v;
  }
  Doubles GetDoubles(const char* name) {
    Doubles v{};
    EXPECT_TRUE(runner_.GetDoubleLanes(name, v.data())) << name;
    return v;
  }
  // Lane-by-lane bit-exact comparison of floats (so that -0 and NaN patterns count).
  void ExpectFloatBits(const char* name, const Floats& want) {
    const Floats got = GetFloats(name);
    for (int lane = 0; lane < 4; ++lane)
      EXPECT_EQ(Bits(got[lane]), Bits(want[lane])) << name << " lane " << lane << ": " << got[lane] << " vs " << want[lane];
  }
  std::string Text() const { return runner_.AssemblerText().GetString(); }

  CDspProgramRunner runner_;
  bool loaded_ = false;
};

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
int32_t GuardedDivide(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (a == INT32_MIN && b == -1) return INT32_MIN;
  return a / b;
}
int32_t GuardedRemainder(int32_t a, int32_t b) {
  if (b == 0 || (a == INT32_MIN && b == -1)) return 0;
  return a % b;
}

TEST_F(DspRun, IntMultiplyDivideRemainderWithGuardedDivisors) {
  // Operands in memory, and operands computed into registers first.
  Load("int a, b, m, q, r, m2, q2, r2;"
       "m = a * b; q = a / b; r = a % b;"
       "m2 = (a + 1) * (b - 1); q2 = (a + 1) / (b - 1); r2 = (a + 1) % (b - 1);");
  const Ints sets[][2] = {
      {{7, -7, INT32_MIN, 123456789}, {2, 2, -1, 1000}},
      {{-7, 7, 5, INT32_MAX}, {0, -3, 0, -1}},
      {{INT32_MIN + 1, -1, 0, 65536}, {-1, 1, -5, 65537}},
  };
  for (const auto& s : sets) {
    Set("a", s[0]);
    Set("b", s[1]);
    Run();
    const Ints m = GetInts("m"), q = GetInts("q"), r = GetInts("r");
    const Ints m2 = GetInts("m2"), q2 = GetInts("q2"), r2 = GetInts("r2");
    for (int lane = 0; lane < 4; ++lane) {
      const int32_t a = s[0][lane], b = s[1][lane];
      SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
      EXPECT_EQ(m[lane], Wrap(int64_t{a} * b));
      EXPECT_EQ(q[lane], GuardedDivide(a, b));
      EXPECT_EQ(r[lane], GuardedRemainder(a, b));
      const int32_t a1 = Wrap(int64_t{a} + 1), b1 = Wrap(int64_t{b} - 1);
      EXPECT_EQ(m2[lane], Wrap(int64_t{a1} * b1));
      EXPECT_EQ(q2[lane], GuardedDivide(a1, b1));
      EXPECT_EQ(r2[lane], GuardedRemainder(a1, b1));
    }
  }
}

TEST_F(DspRun, IntPowerEndsForEveryExponent) {
  Load("int a, b, p, c; p = a ^ b; c = a ^ 3;");
  struct Row {
    Ints base, exponent, power, cube;
  };
  const Row rows[] = {
      {{3, 5, 1, -1}, {4, 0, -3, -3}, {81, 1, 1, -1}, {27, 125, 1, -1}},
      {{2, 0, -1, 7}, {-1, -2, -4, 1}, {0, 0, 1, 7}, {8, 0, -1, 343}},
      {{-2, 0, 10, 2}, {3, 0, 9, 31}, {-8, 1, 1000000000, INT32_MIN}, {-8, 0, 1000, 8}},
  };
  for (const Row& row : rows) {
    Set("a", row.base);
    Set("b", row.exponent);
    Run();
    EXPECT_EQ(GetInts("p"), row.power);
    EXPECT_EQ(GetInts("c"), row.cube);
  }
}

TEST_F(DspRun, FloatAndDoublePowerOnTheX87) {
  Load("float x, y, z; double u, v, w; z = x ^ y; w = u ^ v;");
  const Floats x = {2.0f, 1.5f, 9.0f, 0.5f}, y = {10.0f, 2.0f, 0.5f, -2.0f};
  const Doubles u = {2.0, 1.1, 10.0, 0.25}, v = {0.5, 3.0, -3.0, 1.5};
  Set("x", x);
  Set("y", y);
  Set("u", u);
  Set("v", v);
  Run();
  const Floats z = GetFloats("z");
  const Doubles w = GetDoubles("w");
  for (int lane = 0; lane < 4; ++lane) {
    const double fz = std::pow(static_cast<double>(x[lane]), static_cast<double>(y[lane]));
    EXPECT_NEAR(z[lane], fz, std::fabs(fz) * 1e-6) << lane;
    const double dw = std::pow(u[lane], v[lane]);
    EXPECT_NEAR(w[lane], dw, std::fabs(dw) * 1e-6) << lane;
  }
}

// Zero and negative bases: run-time lanes (variables), the folded literal form and the C
// library's pow agree on every pair: a signed power for an integral exponent, 0, 1 or infinity
// for a zero base, NaN for a negative base with a fractional exponent.
TEST_F(DspRun, PowerOfZeroAndNegativeBasesAtRunTimeAsFoldedAndAsTheLibrary) {
  const double bases[] = {-2, -0.5, 0, 0.5, 2}, exponents[] = {-1, 0, 1, 2, 0.5};
  struct Pair {
    double base, exponent;
  };
  std::vector<Pair> pairs;
  for (double b : bases)
    for (double e : exponents) pairs.push_back({b, e});
  std::string declarations = "float x, y, z; double u, v, w;\n", statements = "z = x ^ y; w = u ^ v;\n";
  for (size_t i = 0; i < pairs.size(); ++i) {
    char d[64], st[160];
    std::snprintf(d, sizeof d, "float f%zu; double g%zu;\n", i, i);
    std::snprintf(st, sizeof st, "f%zu = %g ^ %g; g%zu = double(%g) ^ double(%g);\n", i, pairs[i].base, pairs[i].exponent, i,
                  pairs[i].base, pairs[i].exponent);
    declarations += d;
    statements += st;
  }
  Load((declarations + statements).c_str());
  // Every literal pair folds.
  size_t folded = 0;
  for (size_t at = Text().find("'^' Operator -> optimized out"); at != std::string::npos;
       at = Text().find("'^' Operator -> optimized out", at + 1))
    ++folded;
  EXPECT_EQ(folded, 2 * pairs.size());
  const auto same = [](double got, double want) { return std::isnan(want) ? std::isnan(got) : got == want; };
  for (size_t first = 0; first < pairs.size(); first += 4) {
    Floats x{}, y{};
    Doubles u{}, v{};
    for (int lane = 0; lane < 4; ++lane) {
      const Pair& p = pairs[std::min(first + lane, pairs.size() - 1)];
      x[lane] = static_cast<float>(p.base);
      y[lane] = static_cast<float>(p.exponent);
      u[lane] = p.base;
      v[lane] = p.exponent;
    }
    Set("x", x);
    Set("y", y);
    Set("u", u);
    Set("v", v);
    Run();
    const Floats z = GetFloats("z");
    const Doubles w = GetDoubles("w");
    for (int lane = 0; lane < 4; ++lane) {
      const size_t i = std::min(first + lane, pairs.size() - 1);
      const std::string pair = std::to_string(pairs[i].base) + " ^ " + std::to_string(pairs[i].exponent);
      const float library = std::pow(x[lane], y[lane]);
      const double libraryDouble = std::pow(u[lane], v[lane]);
      EXPECT_TRUE(same(z[lane], library)) << "float " << pair << ": " << z[lane] << " vs " << library;
      EXPECT_TRUE(same(w[lane], libraryDouble)) << "double " << pair << ": " << w[lane] << " vs " << libraryDouble;
      const std::string f = "f" + std::to_string(i), g = "g" + std::to_string(i);
      EXPECT_TRUE(same(GetFloats(f.c_str())[0], z[lane])) << "folded float " << pair << ": " << GetFloats(f.c_str())[0];
      EXPECT_TRUE(same(GetDoubles(g.c_str())[0], w[lane])) << "folded double " << pair << ": " << GetDoubles(g.c_str())[0];
    }
  }
}

TEST_F(DspRun, FloatRemainderKeepsTheSignOfTheLeftOperand) {
  Load("float x, y, m, c, k; double dx, dy, dm; m = x % y; c = x % 2; k = 7.5 % 2 + -7.5 % 2 * 10; dm = dx % dy;");
  const Floats x = {7.5f, -7.5f, 5.0f, -1.25f}, y = {2.0f, 2.0f, 3.0f, 0.5f};
  const Doubles dx = {7.5, -7.5, 1e9 + 0.5, -10.0}, dy = {2.0, 2.0, 7.0, 3.0};
  Set("x", x);
  Set("y", y);
  Set("dx", dx);
  Set("dy", dy);
  Run();
  const Floats m = GetFloats("m"), c = GetFloats("c"), k = GetFloats("k");
  const Doubles dm = GetDoubles("dm");
  for (int lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(m[lane], std::fmod(x[lane], y[lane])) << lane;
    EXPECT_EQ(c[lane], std::fmod(x[lane], 2.0f)) << lane;
    EXPECT_EQ(k[lane], 1.5f + -1.5f * 10) << lane;  // folded: 1.5 and -1.5
    EXPECT_EQ(dm[lane], std::fmod(dx[lane], dy[lane])) << lane;
  }
  EXPECT_EQ(m[0], 1.5f);
  EXPECT_EQ(m[1], -1.5f);
}

// The six comparisons on float and double operands through the packed compare (both operands in
// memory, and with the right operand in a register so that the swapped predicate is used) and on
// int operands lane by lane. Lanes cover less, equal and greater, and -0 against +0.
TEST_F(DspRun, ComparisonMasksInEveryLane) {
  Load("float a, b, lt, le, gt, ge, eq, ne, slt, sle, sgt, sge, seq, sne;"
       "double c, d, dlt, dle, dgt, dge, deq, dne;"
       "int i, j, ilt, ile, igt, ige, ieq, ine;"
       "lt = a < b; le = a <= b; gt = a > b; ge = a >= b; eq = a == b; ne = a != b;"
       "slt = a < b * 1; sle = a <= b * 1; sgt = a > b * 1; sge = a >= b * 1; seq = a == b * 1; sne = a != b * 1;"
       "dlt = c < d; dle = c <= d; dgt = c > d; dge = c >= d; deq = c == d; dne = c != d;"
       "ilt = i < j; ile = i <= j; igt = i > j; ige = i >= j; ieq = i == j; ine = i != j;");
  const Floats a = {1.0f, 2.0f, 3.0f, -0.0f}, b = {2.0f, 2.0f, 2.0f, 0.0f};
  const Doubles c = {-1e300, 0.5, 7.0, 1.0 / 3.0}, d = {1e300, 0.5, -7.0, 1.0 / 3.0};
  const Ints i = {INT32_MIN, 5, 6, -1}, j = {INT32_MAX, 5, 5, 0};
  Set("a", a);
  Set("b", b);
  Set("c", c);
  Set("d", d);
  Set("i", i);
  Set("j", j);
  Run();
  auto mask = [](bool flag) { return flag ? kTrue : 0; };
  for (int lane = 0; lane < 4; ++lane) {
    SCOPED_TRACE(lane);
    const bool fl[6] = {a[lane] < b[lane], a[lane] <= b[lane], a[lane] > b[lane],
                        a[lane] >= b[lane], a[lane] == b[lane], a[lane] != b[lane]};
    const char* names[6] = {"lt", "le", "gt", "ge", "eq", "ne"};
    const bool dl[6] = {c[lane] < d[lane], c[lane] <= d[lane], c[lane] > d[lane],
                        c[lane] >= d[lane], c[lane] == d[lane], c[lane] != d[lane]};
    const bool il[6] = {i[lane] < j[lane], i[lane] <= j[lane], i[lane] > j[lane],
                        i[lane] >= j[lane], i[lane] == j[lane], i[lane] != j[lane]};
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(names[k]);
      EXPECT_EQ(GetInts(names[k])[lane], mask(fl[k]));
      EXPECT_EQ(GetInts(("s" + std::string(names[k])).c_str())[lane], mask(fl[k]));
      const Doubles dm = GetDoubles(("d" + std::string(names[k])).c_str());
      uint64_t bits;
      std::memcpy(&bits, &dm[lane], 8);
      EXPECT_EQ(bits, dl[k] ? ~uint64_t{0} : 0u);
      EXPECT_EQ(GetInts(("i" + std::string(names[k])).c_str())[lane], mask(il[k]));
    }
  }
}

TEST_F(DspRun, ConditionalBlendsByLane) {
  Load("float a, b, x, y, r, s; int i, j, k; double c, d, e;"
       "r = a < b ? x : y; s = a > 0 ? x : 2.5; k = i == j ? i + j : i - j; e = c >= d ? c * 2 : d;");
  const Floats a = {1, 5, -1, 0}, b = {2, 2, 2, 0}, x = {10, 20, 30, 40}, y = {-10, -20, -30, -40};
  const Ints i = {1, 2, 3, 4}, j = {1, 0, 3, -4};
  const Doubles c = {1.5, -2, 3, 0.25}, d = {1.5, 2, 1, 0.5};
  Set("a", a);
  Set("b", b);
  Set("x", x);
  Set("y", y);
  Set("i", i);
  Set("j", j);
  Set("c", c);
  Set("d", d);
  Run();
  const Floats r = GetFloats("r"), s = GetFloats("s");
  const Ints k = GetInts("k");
  const Doubles e = GetDoubles("e");
  for (int lane = 0; lane < 4; ++lane) {
    SCOPED_TRACE(lane);
    EXPECT_EQ(r[lane], a[lane] < b[lane] ? x[lane] : y[lane]);
    EXPECT_EQ(s[lane], a[lane] > 0 ? x[lane] : 2.5f);
    EXPECT_EQ(k[lane], i[lane] == j[lane] ? i[lane] + j[lane] : i[lane] - j[lane]);
    EXPECT_EQ(e[lane], c[lane] >= d[lane] ? c[lane] * 2 : d[lane]);
  }
}

// A constant condition picks its branch when the code is translated.
TEST_F(DspRun, ConstantConditionSelectsABranch) {
  Load("float a, b, r, s; r = 1 < 2 ? a : b; s = 2 < 1 ? a : b;");
  Set("a", Floats{1, 2, 3, 4});
  Set("b", Floats{-1, -2, -3, -4});
  Run();
  EXPECT_EQ(GetFloats("r"), (Floats{1, 2, 3, 4}));
  EXPECT_EQ(GetFloats("s"), (Floats{-1, -2, -3, -4}));
}

// Generated constants hold the literal's value, also where six digits would not.
TEST_F(DspRun, ConstantsKeepTheirValue) {
  Load("float a, r, s; double d, u, v; r = a + 0.9999999; s = a * 16777215; u = d + 0x400921fb54442d18; v = d + 0.1;");
  Set("a", Floats{0, 1, -1, 0.5f});
  Set("d", Doubles{0, 1, -1, 0.5});
  Run();
  const Floats a = {0, 1, -1, 0.5f};
  const Doubles d = {0, 1, -1, 0.5};
  const Floats r = GetFloats("r"), s = GetFloats("s");
  const Doubles u = GetDoubles("u"), v = GetDoubles("v");
  for (int lane = 0; lane < 4; ++lane) {
    SCOPED_TRACE(lane);
    EXPECT_EQ(r[lane], a[lane] + 0.9999999f);
    EXPECT_EQ(s[lane], a[lane] * 16777215.0f);
    EXPECT_EQ(u[lane], d[lane] + 3.141592653589793);
    // A decimal literal is held at single precision, also when it meets a double.
    EXPECT_EQ(v[lane], d[lane] + static_cast<double>(0.1f));
  }
}

// Every row of the conversion table, through assignments to a variable of another type.
TEST_F(DspRun, CastsConvertAsTheTableSays) {
  Load("bool t, fb, ib, db; float f, bf, if, df; int i, bi, fi, di; double d, bd, fd, id;"
       "bf = t; bi = t; bd = t;"
       "fb = f; ib = i; db = d;"
       "if = i; fi = f; df = d; di = d; fd = f; id = i;");
  const Ints t = {kTrue, 0, kTrue, 0};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Floats f = {2.9f, -2.9f, 3e9f, nan};
  const Ints i = {16777217, -3, INT32_MIN, 0};
  const Doubles d = {1.0 / 3.0, -1e40, 2.5e9, -0.9};
  Set("t", t);
  Set("f", f);
  Set("i", i);
  Set("d", d);
  Run();
  // bool to float, int and double: 1 or 0.
  EXPECT_EQ(GetFloats("bf"), (Floats{1.0f, 0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(GetInts("bi"), (Ints{1, 0, 1, 0}));
  EXPECT_EQ(GetDoubles("bd"), (Doubles{1.0, 0.0, 1.0, 0.0}));
  // To bool: a lane read as a float that is not zero (a NaN counts; -2147483648 reads as -0).
  EXPECT_EQ(GetInts("fb"), (Ints{kTrue, kTrue, kTrue, kTrue}));
  EXPECT_EQ(GetInts("ib"), (Ints{kTrue, kTrue, 0, 0}));
  EXPECT_EQ(GetInts("db"), (Ints{kTrue, kTrue, kTrue, kTrue}));
  // int to float rounds to nearest; float and double to int truncate, out of range gives
  // -2147483648; double to float rounds to nearest; widening is exact.
  for (int lane = 0; lane < 4; ++lane) {
    SCOPED_TRACE(lane);
    EXPECT_EQ(GetFloats("if")[lane], static_cast<float>(i[lane]));
    EXPECT_EQ(GetDoubles("id")[lane], static_cast<double>(i[lane]));
    if (lane != 1) {
      EXPECT_EQ(GetFloats("df")[lane], static_cast<float>(d[lane]));
    }
  }
  EXPECT_EQ(GetInts("fi"), (Ints{2, -2, INT32_MIN, INT32_MIN}));
  EXPECT_EQ(GetInts("di"), (Ints{0, INT32_MIN, INT32_MIN, 0}));
  const Doubles fd = GetDoubles("fd");
  EXPECT_EQ(fd[0], static_cast<double>(2.9f));
  EXPECT_EQ(fd[2], 3e9f);
  EXPECT_TRUE(std::isnan(fd[3]));
  EXPECT_EQ(GetFloats("df")[1], -std::numeric_limits<float>::infinity());
  // A second set for the rows whose first set had only one outcome.
  Set("f", Floats{0.0f, -0.0f, 1e-45f, -1.0f});
  Set("d", Doubles{0.0, -0.0, 1e-300, 4.0});
  Run();
  EXPECT_EQ(GetInts("fb"), (Ints{0, 0, kTrue, kTrue}));
  // 1e-300 becomes 0 as a float, and so false.
  EXPECT_EQ(GetInts("db"), (Ints{0, 0, 0, kTrue}));
}

TEST_F(DspRun, ShiftCountsConstantAndPerLane) {
  Load("int v, n, a, b, c, d, e, f, g, h, k, l, m;"
       "a = v << 300; b = v >> 300; c = v >>> 300; d = v << -1;"
       "e = v << 3; f = v >> 3; g = v >>> 3;"
       "h = v << n; k = v >> n; l = v >>> n;"
       "m = (1 << 33) + (-5 >> 1) * 0 + (-5 >>> 1);");
  const Ints v = {-5, 12345, INT32_MIN, 1};
  const Ints n = {33, 32, -1, 4};
  Set("v", v);
  Set("n", n);
  Run();
  // A constant count is written in 8 bits (300 as 44, -1 as 255); 32 or more clears the lanes or,
  // for the arithmetic shift, fills them with the sign.
  EXPECT_EQ(GetInts("a"), (Ints{0, 0, 0, 0}));
  EXPECT_EQ(GetInts("b"), (Ints{0, 0, 0, 0}));
  EXPECT_EQ(GetInts("c"), (Ints{-1, 0, -1, 0}));
  EXPECT_EQ(GetInts("d"), (Ints{0, 0, 0, 0}));
  const Ints e = GetInts("e"), f = GetInts("f"), g = GetInts("g");
  const Ints h = GetInts("h"), k = GetInts("k"), l = GetInts("l");
  for (int lane = 0; lane < 4; ++lane) {
    SCOPED_TRACE(lane);
    const uint32_t u = static_cast<uint32_t>(v[lane]);
    EXPECT_EQ(e[lane], static_cast<int32_t>(u << 3));
    EXPECT_EQ(f[lane], static_cast<int32_t>(u >> 3));
    EXPECT_EQ(g[lane], v[lane] >> 3);
    // A per-lane count is taken mod 32.
    const int count = n[lane] & 31;
    EXPECT_EQ(h[lane], static_cast<int32_t>(u << count));
    EXPECT_EQ(k[lane], static_cast<int32_t>(u >> count));
    EXPECT_EQ(l[lane], v[lane] >> count);
  }
  // Folded: 1 << 33 is 2 and -5 >>> 1 is -3.
  EXPECT_EQ(GetInts("m"), (Ints{-1, -1, -1, -1}));
}

}  // namespace
