// The wave table builder against an independent python3 oracle: a cycle made from known
// harmonic amplitudes and phases, and the analytic rows that keep the first k of them.
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "audio/mem/InstCreateWaveTable.h"
#include "tests/values/PythonOracle.h"
#include "tests/values/ValuesTestKit.h"

namespace wave_table_test {

// Input lines "N limit dc": limit -1 asks for the cycle itself (every harmonic and the mean),
// otherwise the row with harmonics 1..limit (and the mean when dc is 1). Harmonic 700 lies below
// N/2 = 1024, so only the full band keeps it.
const char* const kOracle = R"PY(
import math, sys
harmonics = {1: (0.8, 0.3), 2: (0.5, 1.1), 3: (0.3, -0.7), 5: (0.2, 2.0), 9: (0.1, 0.5), 700: (0.05, 1.0)}
mean = 0.25
for line in sys.stdin:
    n, limit, dc = (int(float(w)) for w in line.split())
    keep = (lambda k: True) if limit < 0 else (lambda k: k <= limit)
    base = mean if (limit < 0 or dc) else 0.0
    row = []
    for i in range(n):
        v = base
        for k, (a, p) in harmonics.items():
            if keep(k):
                v += a * math.cos(2 * math.pi * k * i / n + p)
        row.append(v)
    print(" ".join("%.17g" % v for v in row))
)PY";

class WaveTableTest : public ValuesTest {
 protected:

  // Asks the oracle for every row a test needs in one run (starting python3 is slow).
  void AskOracle(int n, const std::vector<std::pair<int, bool>>& rows) {
    std::vector<std::vector<double>> cases;
    for (const auto& [limit, dc] : rows) cases.push_back({static_cast<double>(n), static_cast<double>(limit), dc ? 1.0 : 0.0});
    const auto answers = RunPythonOracle(kOracle, cases);
    ASSERT_EQ(answers.size(), rows.size());
    for (size_t k = 0; k < rows.size(); ++k) oracle[rows[k]] = answers[k];
  }
  const std::vector<double>& Oracle(int limit, bool dc) { return oracle[{limit, dc}]; }
  std::map<std::pair<int, bool>, std::vector<double>> oracle;
  static void ExpectRow(const CMemBlock* block, int row, int n, const std::vector<double>& expected, const char* what) {
    ASSERT_EQ(expected.size(), static_cast<size_t>(n));
    const float* values = static_cast<const float*>(block->GetData()) + static_cast<size_t>(row) * n;
    double worst = 0;
    for (int k = 0; k < n; ++k) worst = std::max(worst, std::abs(values[k] - expected[static_cast<size_t>(k)]));
    EXPECT_LT(worst, 1e-5) << what << " row " << row;
  }
};

TEST_F(WaveTableTest, RowsKeepTheFirstHarmonicsOfTheCycle) {
  AskOracle(2048, {{-1, true}, {0, false}, {1, false}, {2, false}, {3, false}, {4, false}, {8, false}, {1023, false},
                   {1024, false}, {0, true}, {5, true}});
  const std::vector<double> cycle = Oracle(-1, true);
  ASSERT_EQ(cycle.size(), 2048u);
  FloatArray samples(cycle.begin(), cycle.end());
  samples.resize(3000, 9.0f);  // samples past the power of two are ignored
  auto* builder = Make(1178);
  Probe* source = FeedArray(builder, 0, samples);
  Probe* dc = FeedBool(builder, 1, false);
  Probe* list = Feed(builder, 2, CT_IntArray);
  Probe* sink = Watch(builder);
  Fire(builder, 3);
  CMemBlock* table = builder->R2L_GetMem(0, 0);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetSize(), 1024u * 2048u * 4u);
  EXPECT_EQ(table->GetKind(), 1);
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1}));
  for (int row : {0, 1, 2, 3, 1023}) ExpectRow(table, row, 2048, Oracle(row, false), "plain");

  // The same shape rewrites the same block; the DC flag adds the mean.
  dc->flag = true;
  Fire(builder, 3);
  EXPECT_EQ(builder->R2L_GetMem(0, 0), table);
  ExpectRow(table, 0, 2048, Oracle(0, true), "dc");
  ExpectRow(table, 5, 2048, Oracle(5, true), "dc");

  // A list of limits: one row per entry, clamped to 0 .. N/2.
  dc->flag = false;
  list->ints = {0, 1, 2, 4, 8, -3, 5000};
  Fire(builder, 3);
  CMemBlock* listed = builder->R2L_GetMem(0, 0);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->GetSize(), 7u * 2048u * 4u);
  const int limits[] = {0, 1, 2, 4, 8, 0, 1024};
  for (int row = 0; row < 7; ++row) ExpectRow(listed, row, 2048, Oracle(limits[row], false), "list");

  // Too short a cycle clears the table and still fires both outputs.
  for (FloatArray shortCycle : {FloatArray{}, FloatArray{1.0f}}) {
    source->floats = shortCycle;
    sink->fired.clear();
    Fire(builder, 3);
    EXPECT_EQ(builder->R2L_GetMem(0, 0), nullptr);
    EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1}));
  }
}

TEST_F(WaveTableTest, LengthsAreCutToAPowerOfTwoUpTo16384) {
  auto* builder = Make(1178);
  Probe* source = FeedArray(builder, 0, {});
  Feed(builder, 2, CT_IntArray, [](Probe& p) { p.ints = {1}; });
  const struct { size_t length; size_t n; } cases[] = {{2, 2}, {3, 2}, {1000, 512}, {20000, 16384}};
  for (const auto& c : cases) {
    source->floats.assign(c.length, 0.5f);
    Fire(builder, 3);
    ASSERT_NE(builder->R2L_GetMem(0, 0), nullptr);
    EXPECT_EQ(builder->R2L_GetMem(0, 0)->GetSize(), c.n * 4) << c.length;
  }
}

}  // namespace wave_table_test
