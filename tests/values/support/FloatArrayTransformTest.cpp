// The FFT routine and the spectrum components.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"
#include "tests/values/ValuesTestKit.h"
#include "values/support/FloatArrayFFT.h"
#include "values/arrays/InstFloatArrayTransforms.h"

namespace {

// A direct DFT in python3 as the oracle. Each case is "direction re0 .. re(n-1) im0 .. im(n-1)";
// the answer is one line per case with the n real parts, then the n imaginary parts.
const char* kDftScript = R"(
import cmath, sys
for line in sys.stdin.read().strip().split('\n'):
    v = [float(t) for t in line.split()]
    direction, rest = int(v[0]), v[1:]
    n = len(rest) // 2
    x = [complex(rest[j], rest[n + j]) for j in range(n)]
    sign = -1 if direction == 1 else 1
    scale = 1.0 / n if direction == 1 else 1.0
    X = [scale * sum(x[j] * cmath.exp(sign * 2j * cmath.pi * j * k / n) for j in range(n)) for k in range(n)]
    print(' '.join(repr(c.real) for c in X) + ' ' + ' '.join(repr(c.imag) for c in X))
)";

// Both vectors must have the same length n. The oracle finds the border between the parts by
// halving the count of numbers on a line, so unequal lengths would shift values from one part to
// the other.
struct Spectrum {
  std::vector<double> real;
  std::vector<double> imaginary;
};

// Runs the oracle on the cases; an empty list when python3 fails.
std::vector<Spectrum> OracleDft(const std::vector<std::pair<int, Spectrum>>& cases) {
  std::string input;
  for (const auto& [direction, x] : cases) {
    input += std::to_string(direction);
    // Seventeen significant digits are enough for a double to be read back to exactly the same
    // value, so the oracle works on the same input as the transform. The C locale keeps the
    // decimal point that Python expects.
    for (double v : x.real) input += " " + FormatCLocale("%.17g", v);
    for (double v : x.imaginary) input += " " + FormatCLocale("%.17g", v);
    input += "\n";
  }
  const std::string dir = twtest::MakeTempSubdir("dft");
  twtest::WriteFileBytes(dir + "/in.txt", std::vector<uint8_t>(input.begin(), input.end()));
  std::string output;
  // The short program after -c redirects standard input to the file named first and then executes
  // the script passed as the second argument. The script can therefore read its cases as if they
  // were piped in.
  const int status = twtest::RunCommand(
      {"python3", "-c", std::string("import sys; sys.stdin = open(sys.argv[1]); exec(sys.argv[2])"), dir + "/in.txt",
       kDftScript},
      &output);
  // The empty list is the signal of failure, so callers compare the number of answers with the
  // number of cases before they index into them.
  if (status != 0) return {};
  std::vector<Spectrum> answers;
  std::istringstream lines(output);
  std::string line;
  // Stops early when the output has fewer lines than there are cases, which makes the returned
  // list shorter and trips the same size check in the callers.
  for (size_t c = 0; c < cases.size() && std::getline(lines, line); ++c) {
    const size_t n = cases[c].second.real.size();
    Spectrum s;
    const char* p = line.c_str();
    // A line holds 2n numbers. The first n go to the real part and the rest to the imaginary part,
    // and p moves to the end of each number as it is read.
    for (size_t k = 0; k < 2 * n; ++k) {
      char* end = nullptr;
      const double v = ParseDoubleCLocale(p, &end);
      p = end;
      (k < n ? s.real : s.imaginary).push_back(v);
    }
    answers.push_back(s);
  }
  return answers;
}

// Deterministic test signals.
Spectrum Signal(int n, int seed) {
  Spectrum s;
  for (int j = 0; j < n; ++j) {
    s.real.push_back(std::sin(0.7 * j + seed) * 3.0 + 0.25 * seed);
    s.imaginary.push_back(std::cos(1.3 * j * seed) - 0.5);
  }
  return s;
}

TEST(ComplexFFTTest, MatchesADirectDftBothWays) {
  std::vector<std::pair<int, Spectrum>> cases;
  // Size 1 has no butterfly stage and must come out unchanged. The cases of both directions are
  // collected first, so that one run of Python answers them together.
  for (int n : {1, 2, 4, 8, 16, 64}) {
    cases.push_back({1, Signal(n, n)});
    cases.push_back({-1, Signal(n, n + 1)});
  }
  const std::vector<Spectrum> expected = OracleDft(cases);
  ASSERT_EQ(expected.size(), cases.size()) << "python3 oracle failed";
  for (size_t c = 0; c < cases.size(); ++c) {
    // A copy, because the transform overwrites its arrays and the cases should keep their input.
    Spectrum x = cases[c].second;
    const int n = static_cast<int>(x.real.size());
    ComplexFFT(static_cast<int16_t>(cases[c].first), n, x.real.data(), x.imaginary.data());
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(x.real[k], expected[c].real[k], 1e-9) << "case " << c << " k " << k;
      EXPECT_NEAR(x.imaginary[k], expected[c].imaginary[k], 1e-9) << "case " << c << " k " << k;
    }
  }
}

// The forward direction divides by n and the inverse does not, so the two together give the input
// back without further scaling. If both or neither divided, the result would be off by a factor of
// 256.
TEST(ComplexFFTTest, ForwardThenInverseGivesTheInputBack) {
  Spectrum x = Signal(256, 3);
  const Spectrum original = x;
  ComplexFFT(1, 256, x.real.data(), x.imaginary.data());
  ComplexFFT(-1, 256, x.real.data(), x.imaginary.data());
  for (int k = 0; k < 256; ++k) {
    EXPECT_NEAR(x.real[k], original.real[k], 1e-12);
    EXPECT_NEAR(x.imaginary[k], original.imaginary[k], 1e-12);
  }
  // With a length of 0 the null pointers must not be touched.
  ComplexFFT(1, 0, nullptr, nullptr);  // nothing to do
}

// The transform one butterfly at a time, in the order the stages, twiddle steps and groups come.
void ButterflyByButterfly(int direction, int n, double* real, double* imaginary) {
  int stages = 0;
  // Counts the doublings up to n, for example 3 for 8. The 64-bit counter can pass n without
  // overflowing.
  for (int64_t size = 2; size <= n; size *= 2) ++stages;
  // Puts the elements in bit-reversed order, with j as the reversal of i. Swapping just when i is
  // below j handles a pair once, as a second swap would undo the first. For 8 elements 1 changes
  // places with 4 and 3 with 6. The last index is its own reversal and is left out. With n = 1 the
  // body is not entered, where k would be 0 and the inner loop would not end.
  for (int i = 0, j = 0; i < n - 1; ++i) {
    if (i < j) {
      std::swap(real[i], real[j]);
      std::swap(imaginary[i], imaginary[j]);
    }
    // Adds one to j from the top bit downward: set bits are cleared until a clear one is found,
    // and that one is set. For n = 8, j runs through 0, 4, 2, 6, 1, 5, 3, 7.
    int k = n / 2;
    for (; k <= j; k /= 2) j -= k;
    j += k;
  }
  // The cosine and sine of the angle by which the twiddle factor turns in a stage. The first stage
  // starts at half a turn, and the angle is halved after each stage.
  double c1 = -1.0, c2 = 0.0;
  for (int64_t l1 = 1; l1 < (int64_t(1) << stages); l1 *= 2) {
    double u1 = 1.0, u2 = 0.0;
    for (int64_t jj = 0; jj < l1; ++jj) {
      // Visits the butterflies that share the current twiddle factor u1 + i u2. The two elements
      // of a butterfly are l1 apart, and the groups are 2 * l1 apart.
      for (int64_t i = jj; i < n; i += 2 * l1) {
        // The lower element times the twiddle factor. Both parts are taken before anything is
        // stored, and the lower element is then written first because it needs the upper one
        // before t1 and t2 are added to it.
        const double t1 = u1 * real[i + l1] - u2 * imaginary[i + l1];
        const double t2 = u1 * imaginary[i + l1] + u2 * real[i + l1];
        real[i + l1] = real[i] - t1;
        imaginary[i + l1] = imaginary[i] - t2;
        real[i] += t1;
        imaginary[i] += t2;
      }
      // The new u1 is parked in z because the line for u2 still needs the old one.
      const double z = u1 * c1 - u2 * c2;
      u2 = u1 * c2 + u2 * c1;
      u1 = z;
    }
    // Half-angle formulas. c2 comes first since it is derived from the old c1, which the last line
    // of the stage replaces. After the first stage c1 goes from -1 to 0 and c2 becomes 1, or -1 in
    // the forward direction, a quarter turn.
    c2 = std::sqrt((1.0 - c1) * 0.5);
    if (direction == 1) c2 = -c2;
    c1 = std::sqrt((1.0 + c1) * 0.5);
  }
  if (direction == 1)
    for (int i = 0; i < n; ++i) {
      real[i] /= n;
      imaginary[i] /= n;
    }
}

// Wave tables and spectra made with the transform are compared byte for byte: every size gives
// exactly the values of the butterfly-by-butterfly order, zeros' signs included.
TEST(ComplexFFTTest, SameBitsAsOneButterflyAtATime) {
  // Powers of two only, as the bit reversal and the stages require. The arithmetic of the
  // reference must keep its exact order, because regrouping the operations would round differently
  // and change the last bits.
  for (int n = 1; n <= 16384; n *= 2) {
    for (int direction : {1, -1}) {
      Spectrum x = Signal(n, n + direction);
      // A sparse spectrum too, as the wave-table rows are: zeros beyond a few bins.
      if (n >= 8 && direction == -1) {
        // Clears all but the first three and the last two bins; for n = 8 those are bins 3 to 5.
        // With n = 4 the start of the range would lie behind its end, hence the lower limit. The
        // imaginary part gets negative zeros, so that the handling of signs is put to the test.
        std::fill(x.real.begin() + 3, x.real.end() - 2, 0.0);
        std::fill(x.imaginary.begin() + 3, x.imaginary.end() - 2, -0.0);
      }
      Spectrum y = x;
      ComplexFFT(static_cast<int16_t>(direction), n, x.real.data(), x.imaginary.data());
      ButterflyByButterfly(direction, n, y.real.data(), y.imaginary.data());
      // Compares bytes because == treats 0.0 and -0.0 as equal and would miss a changed sign.
      EXPECT_EQ(std::memcmp(x.real.data(), y.real.data(), n * sizeof(double)), 0) << n << " " << direction;
      EXPECT_EQ(std::memcmp(x.imaginary.data(), y.imaginary.data(), n * sizeof(double)), 0) << n << " " << direction;
    }
  }
}

// The result is the largest power of two that does not exceed the argument, with 0 for 0. The last
// two rows have the top bit set, where an approach that doubles until it passes the argument would
// overflow 32 bits.
TEST(ComplexFFTTest, FloorPowerOfTwo) {
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 0},       {1, 1},       {2, 2},          {3, 2},
                                                 {5, 4},       {1000, 512},  {1023, 512},     {1024, 1024},
                                                 {0x80000001u, 0x80000000u}, {0xFFFFFFFFu, 0x80000000u}};
  for (const auto& [a, expected] : cases) EXPECT_EQ(FloorPowerOfTwo(a), expected) << a;
}

// --- Components ---------------------------------------------------------------------------------

class TransformTest : public ValuesTest {
 protected:
  // A two-input component with both inputs fed and its outputs watched.
  template <typename T>
  T* MakeFed(int typeId, FloatArray first, FloatArray second) {
    // The inputs are linked before the sink starts to watch, so firings caused by linking are not
    // counted. A further call in the same test points in0, in1 and sink at the new component.
    T* inst = Make<T>(typeId);
    in0 = FeedArray(inst, 0, std::move(first));
    in1 = FeedArray(inst, 1, std::move(second));
    sink = Watch(inst);
    return inst;
  }
  Probe* in0 = nullptr;
  Probe* in1 = nullptr;
  Probe* sink = nullptr;
};

void ExpectNear(const FloatArray& actual, const std::vector<double>& expected, double tolerance, const char* what) {
  // A fatal failure here leaves this helper but not the calling test. It keeps the loop from
  // reading past the shorter list.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t k = 0; k < actual.size(); ++k) EXPECT_NEAR(actual[k], expected[k], tolerance) << what << " " << k;
}

TEST_F(TransformTest, FftAndIfftOfAnImpulse) {
  auto* fft = MakeFed<CInstFloatArrayFFT>(1195, {1, 0, 0, 0}, {});
  // A missing imaginary array counts as zeros.
  in1->hasArray = false;
  const TriggerId id = Fire(fft, 2);
  // The forward transform of a single 1 spreads it evenly and divides by the length, 1 / 4 = 0.25
  // in each bin. The inverse further down does not divide, so the same input gives ones.
  EXPECT_EQ(Pull(fft, 0), (FloatArray{0.25f, 0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(Pull(fft, 1), (FloatArray{0, 0, 0, 0}));
  // An output index beyond the two real ones is answered with the real part.
  EXPECT_EQ(Pull(fft, 7), Pull(fft, 0));
  // Output 0 and output 1 each fire with a new id of their own.
  ASSERT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1}));
  EXPECT_NE(sink->fired[0].second, id);
  EXPECT_NE(sink->fired[1].second, id);
  EXPECT_NE(sink->fired[0].second, sink->fired[1].second);

  auto* ifft = MakeFed<CInstFloatArrayIFFT>(1196, {1, 0, 0, 0}, {});
  Fire(ifft, 2);
  EXPECT_EQ(Pull(ifft, 0), (FloatArray{1, 1, 1, 1}));
  EXPECT_EQ(Pull(ifft, 1), (FloatArray{0, 0, 0, 0}));
}

TEST_F(TransformTest, FftMatchesTheOracleOnThePowerOfTwoHeadAndKeepsTheRest) {
  // Six values: the transform covers the largest power of two that fits, which is 4, and the
  // values 7 and 8 are passed through with an imaginary part of 0.
  const FloatArray real = {1.5f, -2.0f, 0.25f, 4.0f, 7.0f, 8.0f};
  auto* fft = MakeFed<CInstFloatArrayFFT>(1195, real, {});
  in1->hasArray = false;
  Fire(fft, 2);
  Spectrum head;
  head.real.assign(real.begin(), real.begin() + 4);
  head.imaginary.assign(4, 0.0);
  const std::vector<Spectrum> expected = OracleDft({{1, head}});
  ASSERT_EQ(expected.size(), 1u) << "python3 oracle failed";
  std::vector<double> wantReal = expected[0].real;
  std::vector<double> wantImaginary = expected[0].imaginary;
  wantReal.insert(wantReal.end(), {7.0, 8.0});
  wantImaginary.insert(wantImaginary.end(), {0.0, 0.0});
  ExpectNear(Pull(fft, 0), wantReal, 1e-6, "real");
  ExpectNear(Pull(fft, 1), wantImaginary, 1e-6, "imaginary");

  // A shorter imaginary input is padded with zeros: (1 + 5i, 2).
  in0->floats = {1, 2};
  in1->hasArray = true;
  in1->floats = {5};
  Fire(fft, 2);
  // Worked by hand for two elements: the sum (1 + 5i + 2) / 2 is 1.5 + 2.5i, and the difference (1
  // + 5i - 2) / 2 is -0.5 + 2.5i.
  EXPECT_EQ(Pull(fft, 0), (FloatArray{1.5f, -0.5f}));
  EXPECT_EQ(Pull(fft, 1), (FloatArray{2.5f, 2.5f}));
}

TEST_F(TransformTest, FftThenIfftGivesTheArraysBack) {
  const FloatArray real = {0.5f, -1.0f, 3.0f, 2.0f, -4.0f, 0.0f, 1.0f, 6.5f};
  const FloatArray imaginary = {1.0f, 0.0f, -2.0f, 0.5f};
  auto* fft = MakeFed<CInstFloatArrayFFT>(1195, real, imaginary);
  auto* ifft = Make<CInstFloatArrayIFFT>(1196);
  // This linking relies on output 0 firing before output 1. The imaginary output is linked to the
  // trigger input, so its firing finds the real part already new.
  Connect(fft->GetOutputAt(0), ifft->GetInput(0));
  Connect(fft->GetOutputAt(1), ifft->GetInput(1));
  Connect(fft->GetOutputAt(1), ifft->GetInput(2));  // transforms back once both parts are new
  Fire(fft, 2);
  FloatArray paddedImaginary = imaginary;
  paddedImaginary.resize(8, 0.0f);
  ExpectNear(Pull(ifft, 0), std::vector<double>(real.begin(), real.end()), 1e-5, "real");
  ExpectNear(Pull(ifft, 1), std::vector<double>(paddedImaginary.begin(), paddedImaginary.end()), 1e-5, "imaginary");
}

TEST_F(TransformTest, EmptyInputsLeaveTheTransformAlone) {
  for (int typeId : {1195, 1196}) {
    CInst* inst = Make<CInst>(typeId);
    Probe* real = FeedArray(inst, 0, {2, 2});
    FeedArray(inst, 1, {});
    Probe* sink = Watch(inst);
    // The first transform leaves a result of two elements. The second runs with no real array and
    // an empty imaginary one: it fires nothing, and the earlier result stays available.
    Fire(inst, 2);
    sink->fired.clear();
    real->hasArray = false;
    Fire(inst, 2);
    EXPECT_TRUE(sink->fired.empty()) << typeId;
    EXPECT_EQ(Pull(inst, 0).size(), 2u) << typeId;
  }
}

TEST_F(TransformTest, MagnitudeAndPhase) {
  struct Case {
    FloatArray real, imaginary, magnitude, phase;
  } cases[] = {
      {{3}, {4}, {5}, {0.9272952f}},
      {{-1}, {0}, {1}, {3.14159265f}},
      {{0, 2}, {-2}, {2, 2}, {-1.5707964f, 0}},
      {{2e38f}, {1.5e38f}, {2.5e38f}, {0.6435011f}},  // no overflow on the way
      {{}, {}, {}, {}},
  };
  // The shorter input is padded with zeros, so in the third case the second element is 2 + 0i with
  // phase 0. In the fourth case the squares are far beyond the float range although the magnitude
  // 2.5e38 still fits. An output index beyond the two is answered with the phase, unlike the
  // transforms, which answer with the real part.
  for (const Case& c : cases) {
    auto* to = MakeFed<CInstFloatArrayToMagPhase>(1197, c.real, c.imaginary);
    const TriggerId id = Fire(to, 2);
    EXPECT_EQ(Pull(to, 0).size(), c.magnitude.size());
    for (size_t k = 0; k < c.magnitude.size(); ++k) EXPECT_FLOAT_EQ(Pull(to, 0)[k], c.magnitude[k]);
    for (size_t k = 0; k < c.phase.size(); ++k) EXPECT_FLOAT_EQ(Pull(to, 1)[k], c.phase[k]);
    EXPECT_EQ(Pull(to, 1).size(), c.phase.size());
    EXPECT_EQ(Pull(to, 5), Pull(to, 1));
    // Both outputs fire with one renewed id, also when empty.
    ASSERT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1}));
    EXPECT_EQ(sink->fired[0].second, sink->fired[1].second);
    EXPECT_NE(sink->fired[0].second, id);
  }
}

TEST_F(TransformTest, FromMagnitudeAndPhase) {
  auto* from = MakeFed<CInstFloatArrayFromMagPhase>(1198, {2, 3, 1}, {0, 1.5707964f});
  Fire(from, 2);
  const FloatArray real = Pull(from, 0);
  const FloatArray imaginary = Pull(from, 1);
  ASSERT_EQ(real.size(), 3u);
  ASSERT_EQ(imaginary.size(), 3u);
  EXPECT_EQ(real[0], 2.0f);
  EXPECT_EQ(imaginary[0], 0.0f);
  // The float nearest to a quarter turn is not exact, so its cosine is a tiny number and not 0.
  // Hence the tolerance here and the exact checks for angle 0.
  EXPECT_NEAR(real[1], 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(imaginary[1], 3.0f);
  EXPECT_EQ(real[2], 1.0f);  // missing phase counts as 0
  EXPECT_EQ(imaginary[2], 0.0f);
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1}));

}

TEST_F(TransformTest, MagnitudeAndPhaseRoundTrip) {
  // The second element, -2 + 0.25i, lies in the left half-plane, and its sign survives just when
  // the phase covers the full circle. An arctangent of the quotient alone would turn it into 2 -
  // 0.25i.
  const FloatArray real = {1.0f, -2.0f, 0.5f, 0.0f};
  const FloatArray imaginary = {-3.0f, 0.25f, 0.0f, -1.0f};
  auto* to = MakeFed<CInstFloatArrayToMagPhase>(1197, real, imaginary);
  auto* from = Make<CInstFloatArrayFromMagPhase>(1198);
  Connect(to->GetOutputAt(0), from->GetInput(0));
  Connect(to->GetOutputAt(1), from->GetInput(1));
  Connect(to->GetOutputAt(1), from->GetInput(2));
  Fire(to, 2);
  ExpectNear(Pull(from, 0), std::vector<double>(real.begin(), real.end()), 1e-6, "real");
  ExpectNear(Pull(from, 1), std::vector<double>(imaginary.begin(), imaginary.end()), 1e-6, "imaginary");
}

TEST_F(TransformTest, DecibelsOfEachElement) {
  auto* db = Make<CInstFloatArrayDecibel>(229);
  // Watched before the input is linked, so that the firing caused by linking is the one counted
  // below.
  Probe* sink = Watch(db);
  // Linking the input converts at once.
  Probe* values = FeedArray(db, 0, {1, 10, 0.1f, 0, -1, 1000});
  const FloatArray out = Pull(db, 0);
  ASSERT_EQ(out.size(), 6u);
  // The values are 20 * log10(x): 1 gives 0, 10 gives 20 and 1000 gives 60. Zero and negative
  // input are not caught but follow the logarithm, to minus infinity and NaN.
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[1], 20.0f);
  EXPECT_FLOAT_EQ(out[2], -20.0f);
  EXPECT_TRUE(std::isinf(out[3]) && out[3] < 0);
  EXPECT_TRUE(std::isnan(out[4]));
  EXPECT_FLOAT_EQ(out[5], 60.0f);
  EXPECT_EQ(sink->fired.size(), 1u);
  // Compares the returned pointers: whatever the output index, the same array is handed out.
  EXPECT_EQ(db->R2L_GetFloatArray(0, 3), db->R2L_GetFloatArray(0, 0));
  // A missing array empties the output, which still fires.
  values->hasArray = false;
  Fire(db, 0);
  EXPECT_TRUE(Pull(db, 0).empty());
  EXPECT_EQ(sink->fired.size(), 2u);
}

}  // namespace
