// Biquad response curves against H(e^jw) = B(e^-jw) / A(e^-jw) computed by python3's cmath, and
// their trigger and pull rules.
#include <cmath>

#include "tests/values/PythonOracle.h"
#include "tests/values/ValuesTestKit.h"
#include "values/arrays/InstBiquadCurves.h"

namespace biquad_curve_test {

namespace In = BiquadPins::In;

// A case is "kind b0 b1 b2 a0 a1 a2 start end points rate logarithmic" (kind 0 power, 1 decibels,
// 2 phase); the answer is the points: |H|², 10·log10 |H|², or arg H + π/2 wrapped to ±π.
const char* kBiquadScript = R"(
import cmath, math, sys
for line in sys.stdin.read().strip().split('\n'):
    v = [float(t) for t in line.split()]
    kind, (b0, b1, b2, a0, a1, a2), start, end, n, rate, log = int(v[0]), v[1:7], v[7], v[8], int(v[9]), v[10], v[11]
    out = []
    for i in range(n):
        if log:
            f = 10 ** (math.log10(start) + i * (math.log10(end) - math.log10(start)) / n)
        else:
            f = start + i * (end - start) / n
        z = cmath.exp(-1j * 2 * math.pi * f / rate)
        h = (b0 + b1 * z + b2 * z * z) / (a0 + a1 * z + a2 * z * z)
        p = abs(h) ** 2
        if kind == 0:
            out.append(p)
        elif kind == 1:
            out.append(10 * math.log10(p) if p > 0 else -math.inf)
        else:
            out.append(math.remainder(cmath.phase(h) + math.pi / 2, 2 * math.pi))
    print(' '.join(repr(x) for x in out) or '-')
)";

struct Filter {
  double b0, b1, b2, a0, a1, a2, start, end;
  int points;
  double rate;
  bool log;
};

// The inputs are Float connectors: the oracle gets the values they carry.
double F(double v) { return static_cast<float>(v); }

class BiquadCurveTest : public ValuesTest {
 protected:
  // Feeds every input of a curve component; answers the probes in input order.
  std::vector<Probe*> FeedAll(CInst* curve, const Filter& f, bool decibels) {
    std::vector<Probe*> p;
    for (double c : {f.b0, f.b1, f.b2, f.a0, f.a1, f.a2, f.start, f.end})
      p.push_back(FeedFloat(curve, static_cast<int>(p.size()), static_cast<float>(c)));
    p.push_back(FeedInt(curve, In::kPoints, f.points));
    p.push_back(FeedFloat(curve, In::kSampleRate, static_cast<float>(f.rate)));
    if (curve->HasTypeId(356)) {
      p.push_back(FeedBool(curve, In::kDecibels, decibels));
      p.push_back(FeedBool(curve, In::kLogarithmic, f.log));
    } else {
      p.push_back(FeedBool(curve, In::kPhaseLogarithmic, f.log));
    }
    return p;
  }
};

TEST_F(BiquadCurveTest, PointsMatchTheTransferFunction) {
  const Filter filters[] = {
      {1, 0, 0, 1, 0, 0, 0, 100, 4, 200, false},
      {1, 1, 0, 1, 0, 0, 0, 24000, 8, 48000, false},
      {0.2, 0.4, 0.2, 1, -0.5, 0.3, 20, 20000, 64, 44100, true},
      {0.9, -1.7, 0.8, 1.1, -1.6, 0.7, 0, 22050, 50, 44100, false},
      {0.5, 0, -0.5, 1, 0.1, 0.9, 10, 1000, 2, 8000, true},
  };
  std::vector<std::vector<double>> rows;
  for (const Filter& f : filters)
    for (int kind = 0; kind < 3; ++kind)
      rows.push_back({double(kind), F(f.b0), F(f.b1), F(f.b2), F(f.a0), F(f.a1), F(f.a2), F(f.start), F(f.end),
                      double(f.points), F(f.rate), f.log ? 1.0 : 0.0});
  const auto expected = RunPythonOracle(kBiquadScript, rows);
  ASSERT_EQ(expected.size(), rows.size()) << "python3 oracle failed";
  size_t row = 0;
  for (const Filter& f : filters) {
    for (int kind = 0; kind < 3; ++kind) {
      CInst* curve = Make(kind == 2 ? 357 : 356);
      FeedAll(curve, f, kind == 1);
      const FloatArray points = Pull(curve, 0, NewId());
      const std::vector<double>& e = expected[row++];
      ASSERT_EQ(points.size(), e.size()) << "row " << row;
      SCOPED_TRACE("kind " + std::to_string(kind));
      for (size_t k = 0; k < points.size(); ++k) {
        const double got = points[k];
        if (std::isinf(e[k])) {
          EXPECT_TRUE(got < -100.0) << "row " << row << " point " << k << " " << got;  // a zero of H
        } else if (kind == 2) {
          EXPECT_NEAR(std::remainder(got - e[k], 2 * M_PI), 0.0, 2e-6) << "row " << row << " point " << k;
        } else {
          EXPECT_NEAR(got, e[k], 1e-6 * std::fabs(e[k]) + 1e-9) << "row " << row << " point " << k;
        }
      }
    }
  }
  // The identity filter: power 1, decibels 0, phase atan2(1, 0) rounded to float.
  CInst* phase = Make(357);
  FeedAll(phase, filters[0], false);
  EXPECT_EQ(Pull(phase, 0, NewId()), FloatArray(4, 1.5707964f));
  CInst* db = Make(356);
  FeedAll(db, filters[1], true);
  const FloatArray dbPoints = Pull(db, 0, NewId());
  EXPECT_NEAR(dbPoints[0], 6.0206f, 1e-4f);
  CInst* half = Make(356);
  FeedAll(half, {1, 1, 0, 1, 0, 0, 24000, 48000, 1, 48000, false}, true);
  EXPECT_EQ(Pull(half, 0, NewId()), FloatArray{-kInf});
}

TEST_F(BiquadCurveTest, ComputesOncePerIdOnTriggersAndPullsAndIgnoresLinkChanges) {
  auto* curve = Make<CInstBiquadFreq>(356);
  std::vector<Probe*> inputs = FeedAll(curve, {1, 0, 0, 1, 0, 0, 0, 100, 3, 200, false}, false);
  Probe* points = inputs[In::kPoints];
  Probe* a0 = inputs[In::kA0];
  Probe* sink = Watch(curve);
  EXPECT_TRUE(curve->GetCurve().empty());  // linking computed nothing
  // Reading order: 3, 4, 5, 0, 1, 2, 6, 7, 9, 8, 10, 11 (seen from the pull counts of a0 and b0).
  const TriggerId id = NewId();
  curve->L2R_TriggerId(id, In::kB0);
  curve->L2R_TriggerId(id, In::kB1);
  EXPECT_EQ(sink->fired.size(), 1u);
  EXPECT_EQ(sink->fired[0].second, id);
  EXPECT_EQ(a0->pulls, std::vector<TriggerId>{id});
  curve->R2L_GetFloatArray(id, 0);  // the same id: no recompute
  EXPECT_EQ(a0->pulls.size(), 1u);
  // A pull with a new id outside a multi-link send keeps the list.
  points->number = 5;
  EXPECT_EQ(Pull(curve, 0, NewId()).size(), 3u);
  EXPECT_EQ(a0->pulls.size(), 1u);
  Fire(curve, In::kPoints);
  EXPECT_EQ(curve->GetCurve().size(), 5u);
  // A new curve computes on its first pull (as after loading), also with the id 0.
  auto* fresh = Make<CInstBiquadPhase>(357);
  FeedAll(fresh, {1, 0, 0, 1, 0, 0, 0, 100, 2, 200, false}, false);
  EXPECT_EQ(Pull(fresh, 0, 0).size(), 2u);
  points->number = 0;
  Fire(curve, In::kPoints);
  EXPECT_TRUE(curve->GetCurve().empty());
  EXPECT_FALSE(curve->TriggerOnLinkChange(In::kB0));
}

}  // namespace biquad_curve_test
