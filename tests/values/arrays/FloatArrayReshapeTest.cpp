// Section, shift, resample, norm, max and min of float arrays, against a python3 float32 model.
#include <cmath>

#include "tests/values/PythonOracle.h"
#include "tests/values/ValuesTestKit.h"
#include "values/arrays/InstFloatArrayReshape.h"

namespace array_reshape_test {

using Fired = std::vector<int>;

// Every operation on float32 values rounded through struct, step by step as the C++ code does.
// A case is "kind parameters... values..."; the answer is one line of numbers.
const char* kReshapeScript = R"(
import struct, sys
def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]
def resample(size, mode, wrap, s):
    if size == 0:
        return []
    out, v = [0.0] * size, len(s)
    if v >= 1:
        out[0] = s[0]
        w = 1 if wrap else 0
        step = f(f(v - 1 + w) / f(size - 1 + w))
        p = step
        for k in range(1, size):
            if mode == 0:
                out[k] = s[int(f(p + 0.5)) % v]
            elif mode == 1:
                e = int(p)
                a = s[e % v]
                out[k] = f(f(f(s[(e + 1) % v] - a) * f(p - e)) + a)
            else:
                i = int(p)
                t = f(p - i)
                if wrap:
                    p0, p1, p2, p3 = s[v - 1] if i == 0 else s[(i - 1) % v], s[i % v], s[(i + 1) % v], s[(i + 2) % v]
                else:
                    p0, p1, p2, p3 = s[min(max(i - 1, 0), v - 1)], s[min(i, v - 1)], s[min(i + 1, v - 1)], s[min(i + 2, v - 1)]
                a = f(f(2 * p2) + p0)
                b = f(f(f(5 * p1) + p3) * 0.5)
                a = f(a - b)
                c = f(f(f(f(f(p1 - p2) * 3) - p0) + p3) * 0.5)
                a = f(a + f(c * t))
                a = f(a * t)
                a = f(a + f(f(p2 - p0) * 0.5))
                out[k] = f(f(a * t) + p1)
            p = f(p + step)
    return out
def norm(s):
    peak = max(abs(x) for x in s) if s else 0.0
    if peak == 0.0:
        return [0.0] * len(s)
    scale = f(1.0 / peak)
    return [f(x * scale) for x in s]
def extremes(s):
    if not s:
        return [0, 0.0, 0, 0.0]
    hi = max(range(len(s)), key=lambda k: (s[k], -k))
    lo = min(range(len(s)), key=lambda k: (s[k], k))
    return [hi, s[hi], lo, s[lo]]
for line in sys.stdin.read().strip().split('\n'):
    v = [float(t) for t in line.split()]
    kind = int(v[0])
    if kind == 0:
        out = resample(int(v[1]), int(v[2]), int(v[3]), [f(x) for x in v[4:]])
    elif kind == 1:
        out = norm([f(x) for x in v[1:]])
    elif kind == 2:
        start, length, s = int(v[1]), int(v[2]), v[3:]
        out = s[start:start + length]
    elif kind == 3:
        k, s = int(v[1]), v[2:]
        k %= len(s)
        out = s[len(s) - k:] + s[:len(s) - k]
    else:
        out = extremes(v[1:])
    print(' '.join(repr(x) for x in out) or '-')
)";

// Builds one input line for the script: the kind and its parameters, then the elements. A float
// widens to double exactly, so the script starts from the same values as the component.
std::vector<double> Row(std::initializer_list<double> head, const FloatArray& values) {
  std::vector<double> row(head);
  row.insert(row.end(), values.begin(), values.end());
  return row;
}

// A sine that changes sign and has no simple fractions, so that a wrong rounding step is likely to
// show. The seed moves the phase and sets the amplitude to seed + 1.5. The same arguments give the
// same values when the rows are built and when the component is fed.
FloatArray Signal(int n, int seed) {
  FloatArray s;
  for (int j = 0; j < n; ++j) s.push_back(static_cast<float>(std::sin(0.9 * j + seed) * (seed + 1.5)));
  return s;
}

// Compares for exact equality, without a tolerance, because the script rounds to float32 after
// each step in the same order. Changing the order of the arithmetic in the component can therefore
// fail here even when the formula is equivalent.
void ExpectSame(const FloatArray& actual, const std::vector<double>& expected, const std::string& what) {
  // A wrong size leaves only this helper, before an element is read out of range; the calling test
  // goes on with its next case.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t k = 0; k < actual.size(); ++k)
    EXPECT_EQ(actual[k], static_cast<float>(expected[k])) << what << " element " << k;
}

class FloatArrayReshapeTest : public ValuesTest {};

TEST_F(FloatArrayReshapeTest, ResampleMatchesTheFloat32ModelInEveryMode) {
  struct Case {
    FloatArray source;
    int32_t size, mode;
    bool wrap;
  };
  // The order matters, since the checks at the end of the test use expected[1] and expected[2].
  // The one-point case needs wrap: without it the script would divide by size - 1 = 0.
  std::vector<Case> cases = {
      {{0, 10}, 3, 1, false}, {{0, 10}, 3, 1, true}, {{0, 10}, 4, 0, false}, {{5, 7}, 1, 2, true},
  };
  // Odd sizes resample 6 elements and even sizes 11, so the list both shrinks (11 to 2, 6 to 5)
  // and grows (6 to 33, 11 to 16). With three modes and two wrap settings this adds 30 cases.
  for (int size : {2, 5, 7, 16, 33})
    for (int mode = 0; mode <= 2; ++mode)
      for (bool wrap : {false, true}) cases.push_back({Signal(size % 2 ? 6 : 11, size + mode), size, mode, wrap});
  std::vector<std::vector<double>> rows;
  for (const Case& c : cases) rows.push_back(Row({0, double(c.size), double(c.mode), c.wrap ? 1.0 : 0.0}, c.source));
  const auto expected = RunPythonOracle(kReshapeScript, rows);
  ASSERT_EQ(expected.size(), cases.size()) << "python3 oracle failed";

  // One component runs through all the cases, so a result that depended on the size, mode or list
  // of the case before would show up as a mismatch.
  auto* resample = Make<CInstFloatArrayResample>(529);
  Probe* source = FeedArray(resample, ArrayResamplePins::In::kSource, {});
  Probe* size = FeedInt(resample, ArrayResamplePins::In::kSize, 0);
  Probe* mode = FeedInt(resample, ArrayResamplePins::In::kMode, 0);
  Probe* wrap = FeedBool(resample, ArrayResamplePins::In::kWrap, false);
  for (size_t k = 0; k < cases.size(); ++k) {
    source->floats = cases[k].source;
    size->number = cases[k].size;
    mode->number = cases[k].mode;
    wrap->flag = cases[k].wrap;
    // Only the source input fires, yet the new size, mode and wrap must take effect too: this
    // trigger has to read all four inputs.
    Fire(resample, ArrayResamplePins::In::kSource);
    ExpectSame(Pull(resample, 0), expected[k], "case " + std::to_string(k));
  }
  // The cases written out: [0, 10] to 3 points, linear, with wrap; to 4 points, nearest.
  ASSERT_EQ(expected[1].size(), 3u);
  // With wrap the step is (2 - 1 + 1) / (3 - 1 + 1) = 2/3. Position 0.667 lies between 0 and 10
  // and gives 6.67; position 1.333 lies between 10 and the first element again and gives 6.67 too.
  // The last digits differ through float32 rounding.
  EXPECT_EQ(static_cast<float>(expected[1][1]), 6.666667f);
  EXPECT_EQ(static_cast<float>(expected[1][2]), 6.666666f);
  // The step is 1/3. Adding 0.5 and cutting off turns the positions 0.33, 0.67 and 1 into the
  // elements 0, 1 and 1, after the first point, which is copied.
  EXPECT_EQ(expected[2], (std::vector<double>{0, 0, 10, 10}));
}

TEST_F(FloatArrayReshapeTest, ResampleFiresOnlyWithASourceAndASizeAndRecomputesOnChangesOnly) {
  auto* resample = Make<CInstFloatArrayResample>(529);
  Probe* sink = Watch(resample);
  Probe* size = FeedInt(resample, ArrayResamplePins::In::kSize, 3);
  Fire(resample, ArrayResamplePins::In::kSource);  // no source
  EXPECT_TRUE(sink->fired.empty());
  Probe* source = FeedArray(resample, ArrayResamplePins::In::kSource, {});  // the link recomputes
  // An empty source that is present still gives the requested three points, all 0. A source that
  // is absent gives no result and no trigger.
  EXPECT_EQ(Pull(resample, 0), (FloatArray{0, 0, 0}));
  EXPECT_EQ(sink->FiredInputs(), Fired{0});
  sink->fired.clear();
  Fire(resample, ArrayResamplePins::In::kSize);  // the same size: nothing
  Probe* mode = FeedInt(resample, ArrayResamplePins::In::kMode, 7);  // bounded to 2: a change
  // Exactly one entry covers both steps above: the unchanged size added none, and mode 7 became 2,
  // which differs from the 0 used before.
  EXPECT_EQ(sink->FiredInputs(), Fired{0});
  sink->fired.clear();
  mode->number = 2;
  Fire(resample, ArrayResamplePins::In::kMode);
  EXPECT_TRUE(sink->fired.empty());
  size->number = -4;  // bounded to 0: the list is emptied and nothing fires
  source->floats = {1, 2};
  Fire(resample, ArrayResamplePins::In::kSize);
  EXPECT_TRUE(Pull(resample, 0).empty());
  EXPECT_TRUE(sink->fired.empty());
  // After loading the list is computed from the links.
  size->number = 1;
  resample->RefreshLinks();
  EXPECT_EQ(Pull(resample, 0), FloatArray{1});
}

TEST_F(FloatArrayReshapeTest, NormSectionShiftAndExtremesMatchTheModel) {
  // These cover a negative peak, silence where no scale exists, a maximum that occurs twice, a
  // single element and an empty list. In {1, 3, 3, 2} the first of the equal values wins, index 1.
  std::vector<FloatArray> sources = {{-4, 2, 1}, {0, 0}, {1, 3, 3, 2}, {2.7f}, Signal(9, 3), Signal(17, 1), {}};
  std::vector<std::vector<double>> rows;
  for (const FloatArray& s : sources) rows.push_back(Row({1}, s));
  for (const FloatArray& s : sources) rows.push_back(Row({4}, s));
  const FloatArray five = {0, 1, 2, 3, 4};
  // {3, 5} and {4, 9} reach past the five elements and are cut to {3, 4} and {4}.
  const std::pair<int, int> sections[] = {{1, 3}, {3, 5}, {0, 1}, {4, 9}};
  for (auto [start, length] : sections) rows.push_back(Row({2, double(start), double(length)}, five));
  // Shifts wrap around the four elements and a positive one moves them towards the end: 1 gives
  // {4, 1, 2, 3}. 6 acts as 2, while -9 and 2147483647 both act as 3. C++ gives -9 % 4 = -1, so a
  // negative remainder needs bringing into range.
  const int shifts[] = {1, -1, 4, 0, 6, -9, 2147483647};
  for (int k : shifts) rows.push_back(Row({3, double(k)}, {1, 2, 3, 4}));
  const auto expected = RunPythonOracle(kReshapeScript, rows);
  ASSERT_EQ(expected.size(), rows.size()) << "python3 oracle failed";
  // Runs through the answers in the order in which the rows were added: norm, extremes, sections,
  // shifts. A new kind of row needs its checks at the same place in this order.
  size_t row = 0;

  auto* norm = Make<CInstFloatArrayNorm>(195);
  auto* max = Make<CInstFloatArrayMax>(232);
  auto* min = Make<CInstFloatArrayMin>(550);
  Probe* normSource = FeedArray(norm, 0, {});
  Probe* maxSource = FeedArray(max, 0, {});
  Probe* minSource = FeedArray(min, 0, {});
  for (const FloatArray& s : sources) {
    normSource->floats = s;
    Fire(norm, 0);
    // The script prints "-" for an empty answer, so the expected empty list is written here
    // instead.
    ExpectSame(Pull(norm, 0), s.empty() ? std::vector<double>{} : expected[row], "norm " + std::to_string(row));
    ++row;
  }
  for (const FloatArray& s : sources) {
    maxSource->floats = minSource->floats = s;
    Fire(max, 0);
    Fire(min, 0);
    const std::vector<double>& e = expected[row++];
    // Output 0 carries the index and output 1 the value. The checks further down read each one
    // through the other type as well. An empty list gives 0 for all of them.
    EXPECT_EQ(max->R2L_GetInt(0, 0), e[0]);
    EXPECT_EQ(max->R2L_GetFloat(0, 1), static_cast<float>(e[1]));
    EXPECT_EQ(min->R2L_GetInt(0, 0), e[2]);
    EXPECT_EQ(min->R2L_GetFloat(0, 1), static_cast<float>(e[3]));
    EXPECT_EQ(max->R2L_GetFloat(0, 0), static_cast<float>(e[0]));
    EXPECT_EQ(max->R2L_GetInt(0, 1), static_cast<int32_t>(e[1]));  // 2.7 gives 2
  }

  auto* section = Make<CInstFloatArraySection>(168);
  FeedArray(section, ArraySectionPins::In::kSource, five);
  Probe* length = FeedInt(section, ArraySectionPins::In::kLength, 1);
  Probe* start = FeedInt(section, ArraySectionPins::In::kStart, 0);
  for (auto [s, n] : sections) {
    length->number = n;
    start->number = s;
    Fire(section, ArraySectionPins::In::kLength);
    Fire(section, ArraySectionPins::In::kStart);
    // The source fires last, after the new length and start have been taken in, so the pulled list
    // belongs to this pair.
    Fire(section, ArraySectionPins::In::kSource);
    ExpectSame(Pull(section, 0), expected[row++], "section " + std::to_string(s));
  }

  auto* shift = Make<CInstFloatArrayShift>(454);
  FeedArray(shift, ArrayShiftPins::In::kSource, {1, 2, 3, 4});
  Probe* by = FeedInt(shift, ArrayShiftPins::In::kShift, 0);
  for (int k : shifts) {
    by->number = k;
    Fire(shift, ArrayShiftPins::In::kTrigger);
    ExpectSame(Pull(shift, 0), expected[row++], "shift " + std::to_string(k));
  }
}

TEST_F(FloatArrayReshapeTest, SectionFiresOnlyForANonEmptySectionAndKeepsItsStartOnBadInput) {
  auto* section = Make<CInstFloatArraySection>(168);
  Probe* sink = Watch(section);
  Probe* start = FeedInt(section, ArraySectionPins::In::kStart, 5);
  FeedArray(section, ArraySectionPins::In::kSource, {0, 1, 2, 3, 4});
  EXPECT_TRUE(Pull(section, 0).empty());
  EXPECT_TRUE(sink->fired.empty());
  // With the start at 5 the five elements leave nothing to cut out. Had -1 been bound to 0, firing
  // the source would have given a section and a trigger.
  start->number = -1;  // ignored: the start stays 5
  Fire(section, ArraySectionPins::In::kStart);
  Fire(section, ArraySectionPins::In::kSource);
  EXPECT_TRUE(sink->fired.empty());
  start->number = 2;
  const TriggerId received = Fire(section, ArraySectionPins::In::kStart);
  // The length input is not linked here, and the section then has one element.
  EXPECT_EQ(Pull(section, 0), FloatArray{2});
  ASSERT_EQ(sink->fired.size(), 1u);
  EXPECT_NE(sink->fired[0].second, received);  // renewed
}

TEST_F(FloatArrayReshapeTest, ShiftComputesOnItsFirstPullOnly) {
  auto* shift = Make<CInstFloatArrayShift>(454);
  Probe* source = FeedArray(shift, ArrayShiftPins::In::kSource, {1, 2, 3});
  FeedInt(shift, ArrayShiftPins::In::kShift, 1);
  Probe* sink = Watch(shift);
  // The shift by 1 is computed by the pull itself, and the sink stays silent because only the
  // trigger input announces a result.
  EXPECT_EQ(Pull(shift, 0, NewId()), (FloatArray{3, 1, 2}));
  EXPECT_TRUE(sink->fired.empty());
  source->floats = {7, 8};
  EXPECT_EQ(Pull(shift, 0, NewId()), (FloatArray{3, 1, 2}));  // later pulls answer the list
  Fire(shift, ArrayShiftPins::In::kTrigger);
  EXPECT_EQ(Pull(shift, 0), (FloatArray{8, 7}));
  EXPECT_EQ(sink->FiredInputs(), Fired{0});
}

TEST_F(FloatArrayReshapeTest, NormComputesOncePerIdAndItsRecordDependsOnTheVersion) {
  auto* norm = Make<CInstFloatArrayNorm>(195);
  Probe* source = FeedArray(norm, 0, {-4, 2, 1});
  Probe* sink = Watch(norm);
  Fire(norm, 0);
  ASSERT_EQ(sink->fired.size(), 1u);
  // The renewed id it fired with is the one it keeps: that id coming back computes nothing.
  source->floats = {8};
  norm->L2R_TriggerId(sink->fired[0].second, 0);
  // Recomputing from {8} would have given {1}, so the old list shows that the repeated id was
  // stopped before the source was read.
  EXPECT_EQ(norm->GetNormalised(), (FloatArray{-1, 0.5f, 0.25f}));
  EXPECT_EQ(sink->fired.size(), 1u);
  std::vector<uint8_t> record = I32Bytes({2});
  PutF32(record, 0.5f);
  // A normalised list cannot come out as 0.5 and NaN, so getting the same bytes back shows that
  // loading takes the stored elements as they are and does not compute them again.
  PutF32(record, kNaN);
  auto* loaded = Make<CInstFloatArrayNorm>(195);
  EXPECT_EQ(LoadStateBytes(loaded, record, 102), 0u);
  EXPECT_EQ(StateBytes(loaded), record);
  ExpectDamagedRecordsFail(195, record, {0});
  // Version 101 holds no record: the result is computed from the links after loading.
  auto* old = Make<CInstFloatArrayNorm>(195);
  FeedArray(old, 0, {0, -2});
  // Version 101 leaves the whole record unread, while version 102 above leaves 0 bytes.
  EXPECT_EQ(LoadStateBytes(old, record, 101), record.size());
  old->RefreshLinks();
  // The peak is the absolute value 2, so the scale is 0.5 and -2 becomes -1 with its sign kept.
  EXPECT_EQ(old->GetNormalised(), (FloatArray{0, -1}));
}

}  // namespace array_reshape_test
