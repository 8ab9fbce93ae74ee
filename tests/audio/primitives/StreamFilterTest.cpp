// Filters, delays and the glide on a mono section, frame by frame against float models of the
// documented steps; the coefficient generator's normaliser uses the same approximate reciprocal.
#include <xmmintrin.h>

#include <cmath>

#include "asm/assembler/AsmCompiler.h"
#include "asm/code/AsmMem.h"
#include "audio/primitives/InstStreamDelay.h"
#include "audio/primitives/InstStreamFilter.h"
#include "tests/audio/StreamPrimRig.h"

namespace streamfilter {
using namespace streamrig;
using F4 = std::array<float, 4>;
using D4 = std::array<double, 4>;

// Per-lane coefficients b0 b1 b2 a1 a2: pass-through, one-frame delay, a resonant low-pass, and
// a decaying loop whose state falls far below 1e-18.
const double kCoefs[4][5] = {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0.02, 0.04, 0.02, -1.6, 0.68}, {1, 0, 0, -1e-10, 0}};

// Runs the filter of one width against a direct form two model computed in the same type T. The
// model repeats the order of the arithmetic because the results are compared value for value, with
// no tolerance.
template <class T>
void CheckBiquad() {
  const bool isDouble = sizeof(T) == 8;
  Rig rig;
  CCapture* capture = rig.Chain(rig.Make(isDouble ? 1157 : 40), 6, isDouble, isDouble ? CT_MonoDouble : CT_Mono);
  ASSERT_TRUE(capture->IsReady());
  for (int c = 0; c < 5; ++c) {
    std::array<T, 4> lanes;
    // kCoefs holds one filter per row, while a feed input takes one coefficient across the four
    // lanes, so the table is transposed here. Input 0 is the signal, and inputs 1 to 5 are b0, b1,
    // b2, a1 and a2.
    for (int k = 0; k < 4; ++k) lanes[k] = static_cast<T>(kCoefs[k][c]);
    rig.feed->Set(1 + c, lanes);
  }
  T d1[4] = {}, d2[4] = {};
  for (int frame = 0; frame < 64; ++frame) {
    // An impulse, then a sine up to frame 31, then silence, which gives the recursive lanes 32
    // frames to decay.
    const T x = frame == 0 ? T(1) : static_cast<T>(std::sin(frame * 0.7) * (frame < 32 ? 1 : 0));
    rig.feed->Set(0, std::array<T, 4>{x, x, x, x});
    capture->RunFrames(0, 1, 1);
    for (int k = 0; k < 4; ++k) {
      const T b0 = static_cast<T>(kCoefs[k][0]), b1 = static_cast<T>(kCoefs[k][1]), b2 = static_cast<T>(kCoefs[k][2]);
      const T a1 = static_cast<T>(kCoefs[k][3]), a2 = static_cast<T>(kCoefs[k][4]);
      // w is the new state, computed from the two previous ones. The output then uses w together
      // with the same old states, so neither may be moved on before y is known.
      const T w = x - a1 * d1[k] - a2 * d2[k];
      const T y = b0 * w + b1 * d1[k] + b2 * d2[k];
      // Adding and removing 1e-18 drops what is too small to register beside it: 0.5 comes back
      // unchanged, 1e-30 becomes 0. The brackets matter, since folding the two constants would
      // leave the state as it was. The double form copies the state untouched. d2 must take the
      // old d1 before the next line overwrites it.
      d2[k] = isDouble ? d1[k] : static_cast<T>((static_cast<float>(d1[k]) + 1e-18f) - 1e-18f);
      d1[k] = w;
      ASSERT_TRUE(SameValue(capture->Last<T>()[k], y)) << frame << " lane " << k;
    }
  }
  // In lane 3 a silent frame multiplies the state by 1e-10, so it passes roughly 1e-10 and 1e-20
  // and is gone by 1e-30.
  if (!isDouble) {
    EXPECT_EQ(d2[3], 0.0f);  // the quantised state reached exactly zero
  }
}

TEST(StreamBiquad, DirectFormTwoWithQuantisedStateFloatAndDouble) {
  CheckBiquad<float>();
  CheckBiquad<double>();
}

// The result of this instruction is an approximation that can differ between processors. Asking
// the running CPU, rather than storing numbers, lets the model be compared for exact equality.
float Rcp(float x) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x))); }

TEST(StreamBiquadCoefs, ClampedCutoffEveryFourthFrameWithTheApproximateNormaliser) {
  const float* sine = GetSineTableF();
  const F4 q{1.0f, 0.7f, 1.0f, 4.0f};
  for (int output = 0; output < 5; ++output) {
    Rig rig;
    CInst* coefs = rig.Make(41);
    rig.feed = rig.Adopt(new CFeed(rig.synth.get(), rig.root, 2, false));
    // The feed's output 0 drives the cutoff and its output 1 the q input. The capture hangs on a
    // different output of the generator in each round.
    for (int k = 0; k < 2; ++k) rig.Link(rig.feed, k, coefs, k);
    CCapture* capture = rig.Adopt(new CCapture(rig.root, CT_Mono));
    rig.Link(coefs, output, capture, 0);
    capture->CompileAndInit();
    rig.feed->Set(1, q);
    // The first two lanes lie outside the range and test both limits: 2.0 is held at 0.997 and
    // -1.0 at 0.01.
    F4 cutoff{2.0f, -1.0f, 0.05f, 0.3f};
    // Kept outside the frame loop: on the three frames between updates the primitive must hold its
    // last coefficients, and so must the model.
    F4 expected{};
    for (int frame = 0; frame < 12; ++frame) {
      if (frame == 2) cutoff = F4{0.5f, 0.1f, 0.01f, 0.9f};  // seen only at frame 4
      rig.feed->Set(0, cutoff);
      capture->RunFrames(0, 1, 1);
      if (frame % 4 == 0) {
        for (int k = 0; k < 4; ++k) {
          const float c = std::max(std::min(cutoff[k], 0.997f), 0.01f);
          // A cutoff of 1.0 would be entry 16384, a quarter cycle, where the cosine is zero. The
          // upper limit keeps the index at 16335 or below, so the division on the next line has a
          // non-zero divisor.
          const int i = static_cast<int>(std::nearbyint(c * 16384.0f));
          // Sine over cosine from one table gives K = tan(c * pi / 2). For a cutoff of 0.5 and a q
          // of 1, K and R are both about 1.
          const float K = sine[i] / sine[i + 16384], K2 = K * K, R = K / q[k];
          const float N = Rcp(1.0f + R + K2);
          const float b0 = K2 * N, b1 = b0 + b0;
          // Output order b0, b1, b2, a1, a2, where b2 equals b0. With K = R = 1, N is about 1/3,
          // so the five are about 1/3, 2/3, 1/3, 0 and 1/3. Doubling is written as an addition to
          // round as the float steps do.
          const float values[5] = {b0, b1, b0, b1 - (N + N), (K2 + 1.0f - R) * N};
          expected[k] = values[output];
        }
      }
      ASSERT_EQ(capture->Last<float>(), expected) << "output " << output << " frame " << frame;
    }
  }
}

TEST(StreamBiquadCoefs, DoubleFormDividesExactly) {
  const double* sine = GetSineTableD();
  const std::array<double, 4> cutoff{2.0, -1.0, 0.05, 0.3}, q{1.0, 0.7, 1.0, 4.0};
  for (int output = 0; output < 5; ++output) {
    Rig rig;
    CInst* coefs = rig.Make(1158);
    rig.feed = rig.Adopt(new CFeed(rig.synth.get(), rig.root, 2, true));
    for (int k = 0; k < 2; ++k) rig.Link(rig.feed, k, coefs, k);
    CCapture* capture = rig.Adopt(new CCapture(rig.root, CT_MonoDouble));
    rig.Link(coefs, output, capture, 0);
    capture->CompileAndInit();
    rig.feed->Set(0, cutoff);
    rig.feed->Set(1, q);
    // One frame is enough here, since frame 0 is already an update frame.
    capture->RunFrames(0, 1, 1);
    for (int k = 0; k < 4; ++k) {
      const double c = std::max(std::min(cutoff[k], 0.997), 0.01);
      const int i = static_cast<int>(std::nearbyint(c * 16384.0));
      const double K = sine[i] / sine[i + 16384], K2 = K * K, R = K / q[k];
      // The double form uses a true division, so plain arithmetic reproduces it exactly and no
      // hardware approximation enters the model.
      const double N = 1.0 / (1.0 + R + K2);
      const double b0 = K2 * N, b1 = b0 + b0;
      const double values[5] = {b0, b1, b0, b1 - (N + N), (K2 + 1.0 - R) * N};
      EXPECT_EQ(capture->Last<double>()[k], values[output]) << "output " << output << " lane " << k;
    }
  }
}

// Delay: the length input (Int) from a test component; the signal is frame + 1.
TEST(StreamDelay, LengthLimitsAndTheLineClearedOnEveryChange) {
  struct Row {
    int asked;       // value of the length input; INT32_MIN: unlinked
    int delay;       // frames between writing and reading
  };
  // The rows show both limits: lengths of 1 or less give a delay of 2 frames, and 300000 is cut to
  // 262144. An unlinked length falls back to 41.
  for (const Row row : {Row{1, 2}, Row{0, 2}, Row{-5, 2}, Row{INT32_MIN, 41}, Row{300000, 262144}}) {
    for (bool isDouble : {false, true}) {
      if (isDouble && row.asked != 1) continue;
      Rig rig;
      CInst* delay = rig.Make(isDouble ? 1141 : 77);
      rig.feed = rig.Adopt(new CFeed(rig.synth.get(), rig.root, 1, isDouble));
      rig.Link(rig.feed, 0, delay, kDelaySignalIn);
      // Stays null for the unlinked row. The later write to it is reached only by the rows that
      // asked for 1, which do have the component.
      CTestInst* length = nullptr;
      if (row.asked != INT32_MIN) {
        length = rig.Adopt(new CTestInst(rig.root));
        length->AddOut(CT_Int);
        length->ints[0] = row.asked;
        rig.Link(length, 0, delay, kDelayLengthIn);
        // The value is already in place when this trigger tells the delay to read its length
        // input; the compile comes afterwards.
        delay->L2R_TriggerId(rig.synth->NextTriggerId(), kDelayLengthIn);
      }
      CCapture* capture = rig.Adopt(new CCapture(rig.root, isDouble ? CT_MonoDouble : CT_Mono));
      rig.Link(delay, 0, capture, 0);
      capture->CompileAndInit();
      // Long enough for the initial silence and three delayed values. With a delay of 2 the five
      // outputs are 0, 0, 1, 2, 3.
      const int frames = row.delay + 3;
      for (int n = 0; n < frames; ++n) {
        // The signal counts up, so a wrong delay shows as a wrong number. Even the longest row
        // stays near 262147, which a float holds exactly.
        if (isDouble) rig.feed->Set(0, D4{n + 1.0, 0, 0, n + 1.5});
        else rig.feed->Set(0, F4{n + 1.0f, 0, 0, 0});
        capture->RunFrames(0, 1, 1);
        const double got = isDouble ? capture->Last<double>()[0] : capture->Last<float>()[0];
        const double want = n >= row.delay ? n - row.delay + 1.0 : 0.0;
        // FAIL leaves the test at the first mismatch; an expectation in this loop could print a
        // message for hundreds of thousands of frames.
        if (got != want) FAIL() << row.asked << ": frame " << n << " gave " << got << ", want " << want;
      }
      if (row.asked != 1) continue;
      // A new length clears the line: silence until it refills.
      length->ints[0] = 3;
      // Changing the stored number is not enough: the delay takes up the new length on this
      // trigger, without a recompile.
      delay->L2R_TriggerId(rig.synth->NextTriggerId(), kDelayLengthIn);
      std::vector<double> after;
      for (int n = 0; n < 5; ++n) {
        capture->RunFrames(0, 1, 1);
        after.push_back(isDouble ? capture->Last<double>()[0] : capture->Last<float>()[0]);
      }
      // The feed was not set again and still holds its last value, frames = 5. Length 3 gives four
      // silent frames and then that 5; an uncleared line would let earlier samples through.
      EXPECT_EQ(after, (std::vector<double>{0, 0, 0, 0, frames + 0.0})) << isDouble;
      // A rebuild (new data) clears it too.
      capture->CompileAndInit();
      // Four frames stay within the silence of the cleared line. Old contents, by now full of 5s,
      // would show up here.
      capture->RunFrames(0, 4, 1);
      EXPECT_EQ(isDouble ? capture->Last<double>()[0] : capture->Last<float>()[0], 0.0);
    }
  }
}

TEST(StreamDelay, OneSampleDelayStartsAtZero) {
  for (bool isDouble : {false, true}) {
    Rig rig;
    CCapture* capture = rig.Chain(rig.Make(isDouble ? 1143 : 30), 1, isDouble, isDouble ? CT_MonoDouble : CT_Mono);
    for (int n = 0; n < 3; ++n) {
      if (isDouble) rig.feed->Set(0, D4{n + 1.0, -1, 2, n + 0.25});
      else rig.feed->Set(0, F4{n + 1.0f, -1, 2, n + 0.25f});
      capture->RunFrames(0, 1, 1);
      const double lane3 = isDouble ? capture->Last<double>()[3] : capture->Last<float>()[3];
      // Lane 3 has its own ramp, so a mix-up of lanes would be seen: frame 0 gives the initial 0,
      // frame 1 gives 0.25 and frame 2 gives 1.25.
      EXPECT_EQ(lane3, n == 0 ? 0.0 : n - 1 + 0.25) << n;
    }
  }
}

TEST(StreamGlide, SlopeSetAtBoundariesReachesTheTargetOrPassesItWhenNotAMultipleOf128) {
  // One length per lane: a multiple of 128, one that is not, one that jumps at once, and exactly
  // one block.
  const F4 length{256, 200, 1, 128};
  Rig rig;
  CCapture* capture = rig.Chain(rig.Make(533), 2, false, CT_Mono);
  rig.feed->Set(1, length);
  struct State {
    float cnt = 0, prevIn = 0, step = 0, y = 0;
  } s[4];
  std::vector<float> lane0, lane1;
  for (int frame = 0; frame < 700; ++frame) {
    // The target changes at frame 100, in the middle of a block, so the glide may not react before
    // the boundary at frame 128.
    const float target = frame < 100 ? 1.0f : 2.0f;
    rig.feed->Set(0, F4{target, target, target, target});
    capture->RunFrames(0, 1, 1);
    for (int k = 0; k < 4; ++k) {
      State& g = s[k];
      if (frame % 128 == 0) {
        // Written as negated comparisons, which come out true for NaN. At frame 0 the count is 0
        // and so not running, although the target has changed.
        const bool changed = !(target == g.prevIn), running = !(g.cnt <= 0.0f);
        // A changed target restarts the count only while it is running; otherwise one block is
        // used up. Frame 0 gives 0 - 128, lifted to 1 on the next line, and that 1 is what makes
        // the change at frame 128 start a glide of the requested length.
        float c = changed && running ? length[k] : g.cnt - 128.0f;
        c = c > 1.0f ? c : 1.0f;
        g.cnt = c;
        const float st = (target - g.y) / c;
        // A count of 1 means no frames are left to glide, so the step is zero and the next line
        // sets y straight to the target. The lower limit of 1 also keeps the division above away
        // from zero.
        g.step = !(c <= 1.0f) ? st : 0.0f;
        if (!(g.step != 0.0f)) g.y = target;
        g.prevIn = target;
      }
      // Runs on the boundary frame too. Lane 0 starts at frame 128 with a step of 1/256 and so
      // reaches 2.0 on frame 383, the 256th addition.
      g.y = g.y + g.step;
      ASSERT_EQ(capture->Last<float>()[k], g.y) << frame << " lane " << k;
    }
    lane0.push_back(capture->Last<float>()[0]);
    lane1.push_back(capture->Last<float>()[1]);
  }
  EXPECT_EQ(lane0[0], 1.0f);  // the first boundary jumps to the target
  EXPECT_EQ(lane0[383], 2.0f);
  EXPECT_EQ(lane0[699], 2.0f);
  // Lane 1 has a step of 1/200 but takes it for two whole blocks: 1 + 256/200 = 2.28 at frame 383.
  // At frame 384 the count falls from 72 to -56, is lifted to 1, and the value is set.
  EXPECT_GT(lane1[383], 2.0f);  // length 200 passes the target ...
  EXPECT_EQ(lane1[384], 2.0f);  // ... until the boundary sets it
}

TEST(StreamFilterCode, SixtyFourBitFormsDecodeCleanly) {
  const std::pair<std::string, std::string> texts[] = {
      {"biquad", CInstStreamBiquad::kCodeText},       {"biquadd", CInstStreamBiquadDouble::kCodeText},
      {"coefs", CInstStreamBiquadCoefs::BuildText()}, {"coefsd", CInstStreamBiquadCoefsDouble::BuildText()}, {"glide", CInstStreamGlide::kCodeText},
      {"delay", CInstStreamDelay::kCodeText},         {"delayd", CInstStreamDelayDouble::kCodeText},
      {"sample", CInstStreamDelaySample::kCodeText},  {"sampled", CInstStreamDelaySampleDouble::kCodeText}};
  for (const auto& [tag, text] : texts) {
    EXPECT_NE(std::unique_ptr<CAsmMem>(CAsmCompiler::Compile(CString(text.c_str()), 1)), nullptr) << tag;
    std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(CString(text.c_str()), 2));
    ASSERT_NE(block, nullptr) << tag;
    for (const char* symbol : {"p_buffer", "p_delayBytes"}) block->BindSymbol(symbol, 0x5566778899AABB00LL);
    // A text need not have code in all three stages, so empty ones are skipped. The stage number
    // goes into the listing's name to keep the listings of one text apart.
    for (int stage : {1, 2, 3}) {
      std::vector<uint8_t> code(static_cast<size_t>(block->GetStageSize(stage)));
      if (code.empty()) continue;
      block->CopyStageCode(code.data(), stage);
      const std::string listing = Objdump(code, "streamfilter" + tag + std::to_string(stage));
      ASSERT_FALSE(listing.empty()) << tag;
      EXPECT_EQ(listing.find("(bad)"), std::string::npos) << tag << "\n" << listing;
    }
  }
}

}  // namespace streamfilter
