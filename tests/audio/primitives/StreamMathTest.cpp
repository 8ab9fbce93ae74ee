// Stream maths, comparison, rounding, pitch to frequency, packing and double-to-float: each type
// id built into a mono section between feed and capture components, run frame by frame, and
// every lane compared with a reference computed here.
#include <cmath>
#include <functional>
#include <limits>

#include "asm/assembler/AsmCompiler.h"
#include "asm/code/AsmMem.h"
#include "audio/primitives/InstStreamMath.h"
#include "audio/primitives/InstStreamPack.h"
#include "audio/primitives/InstStreamPitchToFreq.h"
#include "engine/runtime/SynthAudio.h"
#include "tests/audio/StreamPrimRig.h"

namespace streammath {
using namespace streamrig;

// Special values for the tables below; they reach the primitives as feed input and are also run
// through the reference functions.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
using F4 = std::array<float, 4>;
using D4 = std::array<double, 4>;

// Input pairs of every two-input table: signed zeros, division by zero, infinities and NaN.
const F4 kA[] = {{6.5f, -3.0f, 0.0f, 1e-30f}, {kInf, -kInf, kNaN, 4.0f}, {-2.25f, 1e30f, 16.0f, -0.0f}};
const F4 kB[] = {{2.0f, 0.0f, 0.0f, 3.0f}, {1.0f, 2.0f, 1.0f, -0.0f}, {-2.5f, 1e30f, 0.25f, 0.0f}};

// One row of the table: the id to create, the id the created component must report, and the scalar
// function that computes the expected lane. Functions with one operand ignore their second
// argument.
template <class T>
struct Op {
  int typeId;  // as asked of the factory (retired ids included)
  // Differs from typeId for retired ids: asking for 298 must give a component that reports 15.
  int savedId;
  std::function<T(T, T)> f;
  // Set for the float reciprocal, whose result is then checked with a relative bound instead of
  // exactly.
  bool approximate = false;
};

// Builds the table for one width; d picks the double or the float id in each row. The reference
// functions work in T, so their rounding matches the width under test.
template <class T>
std::vector<Op<T>> Operations() {
  auto minOp = [](T a, T b) { return a < b ? a : b; };  // SSE: the second operand unless a < b
  // Like the minimum, this yields the second operand when either one is NaN: max(NaN, 1) is 1
  // because the comparison is false. std::max with its arguments in the same order would return
  // the NaN.
  auto maxOp = [](T a, T b) { return a > b ? a : b; };
  const bool d = sizeof(T) == 8;
  // Negation is modelled as 0 - a, which turns 0.0 into 0.0 and not into -0.0. A reference written
  // as -a would differ in that sign.
  return {
      {d ? 522 : 298, d ? 522 : 15, [](T a, T b) { return a + b; }},
      {d ? 524 : 297, d ? 524 : 295, [](T a, T b) { return a - b; }},
      {d ? 525 : 78, d ? 525 : 20, [](T a, T b) { return a * b; }},
      {d ? 1114 : 296, d ? 1114 : 294, [](T a, T b) { return a / b; }},
      {d ? 1118 : 307, d ? 1118 : 86, minOp},
      {d ? 1119 : 308, d ? 1119 : 85, maxOp},
      {d ? 1132 : 38, d ? 1132 : 38, [](T a, T) { return T(1) / a; }, !d},
      {d ? 1134 : 1133, d ? 1134 : 1133, [](T a, T) { return std::fabs(a); }},
      {d ? 1136 : 1135, d ? 1136 : 1135, [](T a, T) { return T(0) - a; }},
      {d ? 1138 : 1137, d ? 1138 : 1137, [](T a, T) { return std::sqrt(a); }},
  };
}

// Checks the operations of one width. Each gets its own rig, and the input sets then run one after
// another through the same compiled section.
template <class T>
void CheckMathTable() {
  const bool isDouble = sizeof(T) == 8;
  for (const Op<T>& op : Operations<T>()) {
    Rig rig;
    CInst* prim = rig.Make(op.typeId);
    ASSERT_NE(prim, nullptr) << op.typeId;
    EXPECT_EQ(prim->GetTypeId(), op.savedId);
    // The component itself says how many inputs it has, and this decides how many feed outputs are
    // linked and whether the second operand is set.
    const int inputs = prim->GetInputCount();
    CCapture* capture = rig.Chain(prim, inputs, isDouble, isDouble ? CT_MonoDouble : CT_Mono);
    ASSERT_TRUE(capture->IsReady());
    for (size_t s = 0; s < std::size(kA); ++s) {
      std::array<T, 4> a, b;
      for (int k = 0; k < 4; ++k) a[k] = static_cast<T>(kA[s][k]), b[k] = static_cast<T>(kB[s][k]);
      rig.feed->Set(0, a);
      if (inputs > 1) rig.feed->Set(1, b);
      capture->RunFrames(0, 1, 1);
      const auto got = capture->Last<T>();
      for (int k = 0; k < 4; ++k) {
        const T want = op.f(a[k], b[k]);
        // rcpps promises a relative error of at most 1.5 * 2^-12, which fits within the 2^-11
        // allowed here. The ratio makes sense only for a normal result, so zeros, infinities and
        // NaN go to the exact comparison instead.
        if (op.approximate && std::isnormal(want)) {
          EXPECT_NEAR(got[k] / want, 1.0, std::ldexp(1.0, -11)) << op.typeId << " lane " << k << " of " << a[k];
        } else if (!op.approximate || !std::isfinite(want) || want == 0) {
          EXPECT_TRUE(SameValue(got[k], want)) << op.typeId << " set " << s << " lane " << k << ": " << got[k]
                                               << " want " << want;
        }
      }
    }
  }
}

TEST(StreamMath, FloatOperationsLaneByLaneAndRetiredIdsSavedAsCurrent) { CheckMathTable<float>(); }
TEST(StreamMath, DoubleOperationsLaneByLane) { CheckMathTable<double>(); }

TEST(StreamMath, FloatReciprocalIsApproximateDoubleReciprocalExact) {
  for (bool isDouble : {false, true}) {
    Rig rig;
    CCapture* capture = rig.Chain(rig.Make(isDouble ? 1132 : 38), 1, isDouble, isDouble ? CT_MonoDouble : CT_Mono);
    if (isDouble) {
      // 1/4 is exact in binary, 1/3 has to equal the correctly rounded quotient, and a negative
      // zero must give negative infinity.
      rig.feed->Set(0, D4{4.0, 3.0, -0.0, 1e300});
      capture->RunFrames(0, 1, 1);
      const D4 got = capture->Last<double>();
      EXPECT_EQ(got[0], 0.25);
      EXPECT_EQ(got[1], 1.0 / 3.0);
      EXPECT_EQ(got[2], -std::numeric_limits<double>::infinity());
    } else {
      rig.feed->Set(0, F4{4.0f, 3.0f, 0.0f, 1.0f});
      capture->RunFrames(0, 1, 1);
      const F4 got = capture->Last<float>();
      // A division would return exactly 0.25 for 4.0, so this inequality is what tells the
      // approximate instruction from a real quotient.
      EXPECT_NE(got[0], 0.25f);  // rcpps, not a division
      EXPECT_NEAR(got[0], 0.25f, 0.25f * std::ldexp(1.0f, -11));
      EXPECT_EQ(got[2], kInf);
    }
  }
}

TEST(StreamCompare, PredicatesGiveLaneMasksAndNegatedOnesAreTrueOnNaN) {
  // Holds the id to create, the id it must report and the scalar predicate. Operands are compared
  // as doubles, which does not alter the order of widened floats.
  struct Row {
    int typeId, savedId;
    std::function<bool(double, double)> f;
  };
  // Greater-than is written as !(a <= b) and greater-or-equal as !(a < b). With a NaN operand
  // these are true while the plain forms are false; rewriting them as a > b or a >= b would change
  // the expected masks.
  const Row rows[] = {
      {1123, 1123, [](double a, double b) { return a == b; }},  {322, 318, [](double a, double b) { return a < b; }},
      {323, 319, [](double a, double b) { return a <= b; }},    {324, 320, [](double a, double b) { return !(a <= b); }},
      {325, 321, [](double a, double b) { return !(a < b); }},  {1124, 1124, [](double a, double b) { return a == b; }},
      {1125, 1125, [](double a, double b) { return a < b; }},   {1126, 1126, [](double a, double b) { return a <= b; }},
      {1127, 1127, [](double a, double b) { return !(a <= b); }}, {1128, 1128, [](double a, double b) { return !(a < b); }},
  };
  // Set 0 covers less, equal, greater and NaN against a number. Set 1 covers NaN against NaN, -0.0
  // against 0.0, which counts as equal, and infinities.
  const F4 a[] = {{1.0f, 2.0f, 3.0f, kNaN}, {kNaN, -0.0f, -kInf, 5.0f}};
  const F4 b[] = {{2.0f, 2.0f, 2.0f, 1.0f}, {kNaN, 0.0f, -kInf, kInf}};
  for (const Row& row : rows) {
    Rig rig;
    CInst* prim = rig.Make(row.typeId);
    EXPECT_EQ(prim->GetTypeId(), row.savedId);
    // In this table the ids from 1124 upwards are the double forms; a new row has to keep to that
    // split or be fed the wrong width.
    const bool isDouble = row.typeId >= 1124;
    // The capture type is the same for both widths, because a comparison of doubles also delivers
    // one 32-bit mask per lane.
    CCapture* capture = rig.Chain(prim, 2, isDouble, CT_MonoBoolean);
    ASSERT_TRUE(capture->IsReady());
    for (int s = 0; s < 2; ++s) {
      if (isDouble) {
        D4 da, db;
        for (int k = 0; k < 4; ++k) da[k] = a[s][k], db[k] = b[s][k];
        rig.feed->Set(0, da);
        rig.feed->Set(1, db);
      } else {
        rig.feed->Set(0, a[s]);
        rig.feed->Set(1, b[s]);
      }
      capture->RunFrames(0, 1, 1);
      const auto got = capture->Last<uint32_t>();
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(got[k], row.f(a[s][k], b[s][k]) ? 0xFFFFFFFFu : 0u) << row.typeId << " set " << s << " lane " << k;
    }
  }
}

TEST(StreamRound, NearestTiesToEvenFloorTowardZeroOutOfRangeIsIntMin) {
  // 2.5 and 3.5 round to 2 and 4, which shows ties going to even. 0.49999997 must round to 0;
  // adding 0.5 in float and truncating would give 1. The lanes of 3e9 in size and the NaN do not
  // fit a 32-bit integer.
  const F4 inputs[] = {{2.5f, 3.5f, -1.5f, 3.0e9f}, {-2.5f, 0.49999997f, -3.0e9f, kNaN}};
  for (int typeId : {1121, 1122, 523, 1120}) {
    const bool nearest = typeId == 1121 || typeId == 523, isDouble = typeId == 523 || typeId == 1120;
    Rig rig;
    CCapture* capture = rig.Chain(rig.Make(typeId), 1, isDouble, isDouble ? CT_MonoDouble : CT_Mono);
    for (const F4& in : inputs) {
      D4 d{in[0], in[1], in[2], in[3]};
      if (isDouble) rig.feed->Set(0, d); else rig.feed->Set(0, in);
      capture->RunFrames(0, 1, 1);
      for (int k = 0; k < 4; ++k) {
        const double x = in[k];
        double want = nearest ? std::nearbyint(x) : std::trunc(x);
        // The range test is negated so that NaN, which fails both comparisons, is caught as well.
        // 3e9, -3e9 and NaN thus expect -2147483648, the value SSE integer conversion gives for
        // what it cannot represent.
        if (!(want >= -2147483648.0 && want <= 2147483647.0)) want = -2147483648.0;
        const double got = isDouble ? capture->Last<double>()[k] : capture->Last<float>()[k];
        EXPECT_EQ(got, isDouble ? want : static_cast<float>(want)) << typeId << " of " << x;
      }
    }
  }
}

// The series of the converter replicated in float from the ten-decimal constants of its text.
float PitchReference(float pitch, float rate) {
  // Sends a constant through ten-decimal text, because the converter's code holds its constants in
  // that form. The loss is real for small terms: 1/12! is about 2.0877e-9 and becomes
  // 0.0000000021.
  auto parse = [](double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10f", v);
    return std::strtof(text, nullptr);
  };
  const float ln2over12 = parse(std::log(2.0f) / 12.0f);
  // The series measures the distance from pitch 57, so that pitch gives x = 0, e = 1 and a result
  // of exactly 440 / rate.
  const float x = (pitch - 57.0f) * ln2over12;
  // The first two terms of the exponential series. power keeps the running power of x, and the sum
  // grows in this order because float addition rounds differently in another.
  float e = 1.0f + x, power = x * x;
  e += power * 0.5f;
  double factorial = 2;
  for (int k = 3; k <= 12; ++k) {
    // factorial starts at 2, so the first pass makes it 6 and adds x^3 / 3!; the last adds x^12 /
    // 12!.
    factorial *= k;
    power *= x;
    e += power * parse(static_cast<float>(1.0 / factorial));
  }
  return e * (440.0f / rate);
}

TEST(StreamPitchToFreq, SeriesStepByStepAndAgainstTheExactPitchCurve) {
  for (float rate : {44100.0f, 48000.0f}) {
    Rig rig(rate);
    CCapture* capture = rig.Chain(rig.Make(35), 1, false, CT_Mono);
    // Steps of four with consecutive pitches in the lanes cover 33 to 84 without gaps, on both
    // sides of pitch 57 where the series is most accurate.
    for (float pitch = 33; pitch <= 81; pitch += 4) {
      rig.feed->Set(0, F4{pitch, pitch + 1, pitch + 2, pitch + 3});
      capture->RunFrames(0, 1, 1);
      const F4 got = capture->Last<float>();
      for (int k = 0; k < 4; ++k) {
        const float p = pitch + static_cast<float>(k);
        // Exact equality with the replica fixes the order of operations and the rounded constants;
        // the curve below checks separately that the series is close enough to the true pitch.
        EXPECT_EQ(got[k], PitchReference(p, rate)) << p << " at " << rate;
        // The output is the frequency as a fraction of half the sample rate. Pitch 69 at 44100
        // gives 440 / 22050, about 0.01995, which is twice the value for pitch 57.
        const double exact = 440.0 * std::pow(2.0, (p - 69.0) / 12.0) / (rate / 2.0);
        EXPECT_NEAR(got[k] / exact, 1.0, 1e-5) << p;
      }
    }
    if (rate == 44100.0f) {
      rig.feed->Set(0, F4{57, 69, 57, 57});
      capture->RunFrames(0, 1, 1);
      EXPECT_NEAR(capture->Last<float>()[0], 0.0099773f, 1e-7f);
      EXPECT_NEAR(capture->Last<float>()[1], 0.0199546f, 1e-6f);
    }
  }
  Rig rig;
  CCapture* capture = rig.Chain(rig.Make(1151), 1, true, CT_MonoDouble);
  rig.feed->Set(0, D4{57, 69, 33, 81});
  capture->RunFrames(0, 1, 1);
  for (int k = 0; k < 4; ++k) {
    const double p = std::array<double, 4>{57, 69, 33, 81}[k];
    // The double form is checked against the exact curve alone, with the same relative bound.
    // 22050 is half the rate of a rig built without an argument.
    EXPECT_NEAR(capture->Last<double>()[k] / (440.0 * std::pow(2.0, (p - 69.0) / 12.0) / 22050.0), 1.0, 1e-5) << p;
  }
}

TEST(StreamPitchToFreq, EachEngineKeepsItsOwnRateAndTheBlockIsRenewedAfterTheLast) {
  // Two engines at different rates exist side by side, so a block shared between them would hold
  // the wrong rate for one of the two.
  Rig a(44100.0f), b(48000.0f);
  auto* pa = dynamic_cast<CInstStreamPitchToFreq*>(a.Make(35));
  auto* pb = dynamic_cast<CInstStreamPitchToFreq*>(b.Make(35));
  ASSERT_TRUE(pa && pb);
  CCapture* ca = a.Chain(pa, 1, false, CT_Mono);
  CCapture* cb = b.Chain(pb, 1, false, CT_Mono);
  a.feed->Set(0, F4{57, 57, 57, 57});
  b.feed->Set(0, F4{57, 57, 57, 57});
  // Both sections are built and fed before either runs, so a later engine overwriting the first
  // one's block would show in the first result.
  ca->RunFrames(0, 1, 1);
  cb->RunFrames(0, 1, 1);
  EXPECT_EQ(ca->Last<float>()[0], 440.0f / 44100.0f);
  EXPECT_EQ(cb->Last<float>()[0], 440.0f / 48000.0f);

  // A sample-rate notice refreshes only its own engine's block.
  b.synth->SetSampleRateValue(96000.0f);
  // The engine's rate is stored first and the notice then refills the block from it; in the
  // opposite order the block would keep 440 / 48000.
  pb->OnSampleRateChanged();
  EXPECT_EQ(pb->GetBaseNoteBlock()[3], 440.0f / 96000.0f);
  EXPECT_EQ(pa->GetBaseNoteBlock()[3], 440.0f / 44100.0f);

  // Deleting the engine's last converter frees its block; a new one is filled from its engine.
  a.root->GetContents()->RemoveChild(pa);
  // The converter was taken out of its parent's contents just before. The capture linked to it
  // stays in the rig but is not run again.
  delete pa;
  // The rate changes here with no notice sent, so the new converter can show 440 / 22050 only if
  // its block is filled again from the engine when it is made.
  a.synth->SetSampleRateValue(22050.0f);
  auto* again = dynamic_cast<CInstStreamPitchToFreq*>(a.Make(35));
  EXPECT_EQ(again->GetBaseNoteBlock()[0], 440.0f / 22050.0f);
}

// A loaded schematic's converters are never inserted by the editor: they follow the engine's
// sample rate all the same (a plug-in whose host changes the rate).
TEST(StreamPitchToFreq, LoadedConverterFollowsTheEnginesSampleRate) {
  Rig rig(44100.0f);
  auto* single = dynamic_cast<CInstStreamPitchToFreq*>(rig.Make(35));
  ASSERT_TRUE(single);
  // The change goes through the engine's audio object, and the test does not call the converter's
  // own notice, so the block is right only if the engine passes the change on.
  rig.synth->GetAudio().SetSampleRate(96000.0f, false);
  EXPECT_EQ(single->GetBaseNoteBlock()[0], 440.0f / 96000.0f);
}

TEST(StreamPack, LaneKIsLaneZeroOfInputKAndDoublesNarrowToNearest) {
  for (bool isDouble : {false, true}) {
    Rig rig;
    CCapture* capture = rig.Chain(rig.Make(isDouble ? 1130 : 205), 4, isDouble, isDouble ? CT_Mono4Double : CT_Mono4);
    for (int k = 0; k < 4; ++k) {
      // Lanes 1 to 3 of each input hold -1, so taking any lane but the first would put a -1 in the
      // packed result.
      if (isDouble) rig.feed->Set(k, D4{k + 0.125, -1, -1, -1}); else rig.feed->Set(k, F4{k + 0.5f, -1, -1, -1});
    }
    capture->RunFrames(0, 1, 1);
    for (int k = 0; k < 4; ++k) {
      if (isDouble) EXPECT_EQ(capture->Last<double>()[k], k + 0.125);
      else EXPECT_EQ(capture->Last<float>()[k], k + 0.5f);
    }
  }
  Rig rig;
  CCapture* capture = rig.Chain(rig.Make(521), 1, true, CT_Mono);
  // 1 + 2^-30 narrows to 1.0 and -1e300 overflows to negative infinity. 1 + 3 * 2^-24 lies halfway
  // between two floats and goes to the even one, 1 + 2^-22; truncation would give 1 + 2^-23.
  const D4 in{0.1, 1.0 + std::ldexp(1.0, -30), -1e300, 1.0 + 3 * std::ldexp(1.0, -24)};
  rig.feed->Set(0, in);
  capture->RunFrames(0, 1, 1);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(SameValue(capture->Last<float>()[k], static_cast<float>(in[k]))) << k;
}

// Every text of these classes assembles for x86_64 and GNU objdump decodes all of it; the pitch
// converter reaches its engine block through a register, never a 32-bit displacement.
TEST(StreamMathCode, SixtyFourBitFormsDecodeCleanly) {
  // Gathers operation tables, generated texts and fixed texts in one list so that the same checks
  // run on them; the tag names the text in a failure message.
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& table : {std::span<const SStreamOperation>(CInstStreamMath::kOperations),
                            std::span<const SStreamOperation>(CInstStreamMathDouble::kOperations),
                            std::span<const SStreamOperation>(CInstStreamCompare::kOperations),
                            std::span<const SStreamOperation>(CInstStreamCompareDouble::kOperations),
                            std::span<const SStreamOperation>(CInstStreamRound::kOperations),
                            std::span<const SStreamOperation>(CInstStreamRoundDouble::kOperations)})
    for (const SStreamOperation& op : table) texts.push_back({std::to_string(op.typeId), op.text});
  texts.push_back({"pitch", CInstStreamPitchToFreq::BuildText()});
  texts.push_back({"pitchd", CInstStreamPitchToFreqDouble::BuildText()});
  for (const char* t : {CInstStreamPack::kCodeText, CInstStreamPackDouble::kCodeText, CInstStreamDoubleToStream::kCodeText})
    texts.push_back({"fixed", t});
  for (const auto& [tag, text] : texts) {
    std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(CString(text.c_str()), 2));
    ASSERT_NE(block, nullptr) << tag;
    // The symbol is bound for the whole list, though it matters to the pitch texts. Its
    // distinctive value is searched for in their listings below.
    block->BindSymbol("p_baseNoteFreqs", 0x1234567890ABCDE0LL);
    std::vector<uint8_t> code(static_cast<size_t>(block->GetStageSize(1)));
    // Catches a text that assembles to nothing before the disassembler is run on it.
    ASSERT_FALSE(code.empty()) << tag;
    block->CopyStageCode(code.data(), 1);
    const std::string listing = Objdump(code, "streammath" + tag);
    ASSERT_FALSE(listing.empty()) << tag;
    EXPECT_EQ(listing.find("(bad)"), std::string::npos) << tag << "\n" << listing;
    // The prefix test matches both "pitch" and "pitchd". Each must load the full 64-bit address
    // into rax and then read its block through that register.
    if (tag.rfind("pitch", 0) == 0) {
      EXPECT_NE(listing.find("movabs rax,0x1234567890abcde0"), std::string::npos) << listing;
      EXPECT_NE(listing.find("xmm2,XMMWORD PTR [rax]"), std::string::npos) << listing;
    }
  }
}

}  // namespace streammath
