// Float operators on the rig: results of every class against python3 math rounded to float32
// through struct, then each class's rule for when a pull computes again, the old tangent id and
// the pitch converter's sample-rate listening.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/values/PythonOracle.h"
#include "tests/values/ValuesTestKit.h"
#include "values/logic/InstFloatOps.h"

namespace {

constexpr int kNeg = 305, kRecip = 306, kLog = 240, kPow = 99, kPitch = 283, kOldTan = 39;

// Rows: type id, x, y (pow: x = exponent, y = base; pitch: x = pitch, y = sample rate).
const char* kFloatScript = R"(
import math, struct
def f32(v):
    if math.isnan(v) or math.isinf(v): return v
    try:
        return struct.unpack('<f', struct.pack('<f', v))[0]
    except OverflowError:
        return math.copysign(math.inf, v)
def maths(t, x):
    fs = {410: math.sin, 411: math.cos, 412: math.tan, 415: math.atan, 416: math.sinh, 417: math.cosh, 418: math.tanh}
    if t in (413, 414):
        if not (-1.0 <= x <= 1.0): return 0.0
        return math.asin(x) if t == 413 else math.acos(x)
    try:
        return fs[t](x)
    except OverflowError:
        return math.inf if t == 417 or x > 0 else -math.inf
    except ValueError:  # sin, cos, tan of an infinity
        return math.nan
for line in sys.stdin:
    t, x, y = (float(w) for w in line.split())
    t = int(t)
    if t == 305: r = 0.0 if x == 0 else -x
    elif t == 306: r = 3.4028234663852886e38 if x == 0 else 1.0 / x
    elif t == 240: r = x if math.isnan(x) else (0.0 if x <= 0 else math.log10(x))
    elif t == 99:
        try: r = math.pow(y, x)
        except ValueError: r = math.inf if y == 0 else math.nan  # C's pow(0, negative) is a pole
        except OverflowError: r = math.inf
    elif t == 283:
        e = f32(f32(x - 57.0) / 12.0)
        r = f32(f32(f32(2.0 ** e) * 440.0) / y)
    else: r = maths(t, x)
    print(repr(f32(r)))
)";

bool Same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b)); }

TEST_F(ValuesTest, FloatOperatorsMatchPythonMathInFloat32) {
  const float xs[] = {0.0f, -0.0f, 2.5f, -4.0f, 0.5f, 1.0f, 1.5f, -1.0f, 1000.0f, 1e-30f, 100.0f, kNaN, kInf};
  std::vector<std::vector<double>> rows;
  std::vector<int> types = {kNeg, kRecip, kLog};
  for (int t = 410; t <= 418; ++t) types.push_back(t);
  for (int t : types)
    for (float x : xs) rows.push_back({double(t), double(x), 0.0});
  const std::pair<float, float> powers[] = {{3, 2}, {0.5f, -4}, {-1, 0}, {0, 0}, {2.5f, 10}, {200, 10}, {kNaN, 1}};
  for (auto [e, b] : powers) rows.push_back({double(kPow), double(e), double(b)});
  const std::pair<float, float> pitches[] = {{57, 44100}, {69, 44100}, {57, 48000}, {0, 96000}, {127.5f, 22050}};
  for (auto [p, r] : pitches) rows.push_back({double(kPitch), double(p), double(r)});
  const auto expected = RunPythonOracle(kFloatScript, rows);
  ASSERT_EQ(expected.size(), rows.size()) << "python3 oracle failed";

  for (size_t k = 0; k < rows.size(); ++k) {
    const int type = static_cast<int>(rows[k][0]);
    CInst* inst = Make(type);
    if (type == kPow) {
      FeedFloat(inst, 0, float(rows[k][1]));
      FeedFloat(inst, 1, float(rows[k][2]));
    } else {
      FeedFloat(inst, 0, float(rows[k][1]));
    }
    if (type == kPitch) synth->SetSampleRateValue(float(rows[k][2]));
    const float got = inst->R2L_GetFloat(NewId(), 0);
    EXPECT_TRUE(Same(got, float(expected[k][0]))) << "type " << type << " of " << rows[k][1] << ", " << rows[k][2]
                                                  << ": " << got << " expected " << expected[k][0];
  }
  // Rows written out: a zero of either sign leaves negation as +0; the reciprocal of 0 is the
  // largest float; acos(0) is pi/2 in float; pitch 57 at 44100 Hz is 440 Hz per sample.
  EXPECT_EQ(expected[1][0], 0.0);
  EXPECT_EQ(expected[13 + 0][0], 3.4028234663852886e38);
  EXPECT_EQ(float(expected[(3 + 4) * 13][0]), 1.5707964f);
  EXPECT_EQ(float(expected[rows.size() - 5][0]), 0.009977324f);
}

TEST_F(ValuesTest, LogarithmComputesOnTriggersOnly) {
  CInst* log = Make(kLog);
  Probe* source = FeedFloat(log, 0, 1000.0f);  // the link triggers: computed
  EXPECT_EQ(log->R2L_GetFloat(NewId(), 0), 3.0f);
  source->value = 100.0f;
  EXPECT_EQ(log->R2L_GetFloat(NewId(), 0), 3.0f) << "a pull never computes again";
  Fire(log, 0);
  EXPECT_EQ(log->R2L_GetFloat(NewId(), 0), 2.0f);
  Unlink(lastLink);
  EXPECT_EQ(log->R2L_GetFloat(NewId(), 0), 0.0f) << "losing the link computes from nothing";

}

TEST_F(ValuesTest, MathsAnswersItsTriggerFromTheHeldValue) {
  CInst* sine = Make(410);
  Probe* source = FeedFloat(sine, 0, 0.0f);
  const TriggerId id = Fire(sine, 0);
  source->value = 1.0f;
  EXPECT_EQ(sine->R2L_GetFloat(id, 0), 0.0f) << "the trigger's own id answers the held value";
  EXPECT_EQ(sine->R2L_GetFloat(NewId(), 0), float(std::sin(1.0))) << "another id computes again";

  // Losing the last link computes from nothing: asked with the id of its last trigger, the
  // hyperbolic cosine answers cosh(0).
  CInst* cosh = Make(417);
  Probe* sink = Watch(cosh);
  FeedFloat(cosh, 0, 2.0f);
  ASSERT_EQ(sink->fired.size(), 1u);
  const TriggerId linked = sink->fired[0].second;
  EXPECT_EQ(cosh->R2L_GetFloat(linked, 0), float(std::cosh(2.0)));
  Unlink(lastLink);
  EXPECT_EQ(cosh->R2L_GetFloat(linked, 0), 1.0f);

  // The old id 39 is made as the tangent.
  CInst* tangent = Make(kOldTan);
  EXPECT_EQ(tangent->GetTypeId(), 412);
  FeedFloat(tangent, 0, 1.0f);
  EXPECT_EQ(tangent->R2L_GetFloat(NewId(), 0), float(std::tan(1.0)));
}

TEST_F(ValuesTest, PowerComputesOnTriggersAndNotOnSinglePulls) {
  CInst* pow = Make(kPow);
  Probe* exponent = FeedFloat(pow, 0, 3.0f);
  FeedFloat(pow, 1, 2.0f);
  EXPECT_EQ(pow->R2L_GetFloat(NewId(), 0), 8.0f);
  exponent->value = 2.0f;
  EXPECT_EQ(pow->R2L_GetFloat(NewId(), 0), 8.0f) << "outside a multi-link send a pull keeps the value";
  Fire(pow, 0);
  EXPECT_EQ(pow->R2L_GetFloat(NewId(), 0), 4.0f);
}

TEST_F(ValuesTest, PitchToFrequencyFollowsItsEnginesSampleRate) {
  auto* pitch = Make<CInstFloatPitchToFreq>(kPitch);
  const auto& listeners = synth->GetSampleRateListeners();
  EXPECT_EQ(std::count(listeners.begin(), listeners.end(), pitch), 1);
  FeedFloat(pitch, 0, 57.0f);
  Probe* sink = Watch(pitch);
  sink->fired.clear();
  synth->SetSampleRateValue(48000.0f);
  const TriggerId before = synth->GetTriggerCounter();
  synth->NotifySampleRateListeners();
  ASSERT_EQ(sink->fired.size(), 1u);
  EXPECT_GT(sink->fired[0].second, before) << "a new id";
  EXPECT_EQ(pitch->R2L_GetFloat(NewId(), 0), 440.0f / 48000.0f);

  // Removed, it stops listening; back again (undo), it listens and fires at once.
  pitch->OnRemove();
  EXPECT_EQ(std::count(listeners.begin(), listeners.end(), pitch), 0);
  pitch->OnInsert();
  EXPECT_EQ(std::count(listeners.begin(), listeners.end(), pitch), 1);
  EXPECT_EQ(sink->fired.size(), 2u);
  // Every trigger passes, the same id twice included.
  const TriggerId id = NewId();
  pitch->L2R_TriggerId(id, 0);
  pitch->L2R_TriggerId(id, 0);
  EXPECT_EQ(sink->fired.size(), 4u);
}

}  // namespace
