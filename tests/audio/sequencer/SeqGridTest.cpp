// The sequencer's beat grid: steps by id in two time signatures, the finest step wide enough,
// snapping, and the lines the iterator walks.
#include <gtest/gtest.h>

#include <vector>

#include "audio/sequencer/SeqGrid.h"

namespace {

SeqGridSettings GridAt(float ppb, int n = 4, int d = 4, int timeMode = 0) {
  SeqGridSettings s;
  s.pixelsPerBeat = ppb;
  s.numerator = n;
  s.denominator = d;
  s.timeMode = timeMode;
  return s;
}

TEST(SeqGrid, StepsByIdInFourFourAndThreeFour) {
  const struct {
    int id;
    double fourFour;
    double threeFour;
  } cases[] = {
      {0, 0.125, 0.125}, {3, 1, 1},       {5, 4, 4},           {11, 256, 256},  {12, 0.125, 0.09375},
      {14, 0.5, 0.375},  {15, 1, 0.75},   {16, 1, 1},          {17, 4, 3},      {18, 8, 6},
      {23, 256, 192},    {24, 1, 1},      {-1, 1, 1},          {99, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_DOUBLE_EQ(SeqGridStep(GridAt(20), c.id), c.fourFour);
    EXPECT_DOUBLE_EQ(SeqGridStep(GridAt(20, 3, 4), c.id), c.threeFour);
  }
}

TEST(SeqGrid, FindGridStepTakesTheFirstWideEnoughId) {
  EXPECT_EQ(SeqFindGridStep(GridAt(10), false, 16), 4);     // 2 beats, 20 pixels
  EXPECT_EQ(SeqFindGridStep(GridAt(200), false, 16), 0);    // 1/8 beat is 25 pixels
  EXPECT_EQ(SeqFindGridStep(GridAt(0.01f), true, 16), 23);  // nothing is wide enough in bar mode
  EXPECT_EQ(SeqFindGridStep(GridAt(0.01f), false, 16), 11);
  EXPECT_EQ(SeqFindGridStep(GridAt(16), false, 16), 3);     // exactly the minimum counts
}

TEST(SeqGrid, SnapBeatRoundsFloorsOrCeilsToTheGrid) {
  SeqGridSettings s = GridAt(20);
  EXPECT_DOUBLE_EQ(SeqSnapBeat(s, 2.6, SSM_Nearest, 5), 4.0);
  EXPECT_DOUBLE_EQ(SeqSnapBeat(s, 2.6, SSM_Floor, 5), 0.0);
  EXPECT_DOUBLE_EQ(SeqSnapBeat(s, 2.6, SSM_Ceiling, 3), 3.0);
  EXPECT_DOUBLE_EQ(SeqSnapBeat(s, 2.6, 7, 2), 2.6);  // an unknown mode keeps beat / step
  EXPECT_DOUBLE_EQ(SeqSnapBeat(s, 2.6, SSM_Nearest, SGI_NoSnap), 2.6);
  // Id 25 follows the window: unchanged with snapping off, its grid with snapping on.
  s.snapGrid = 2;
  s.snapOn = false;
  EXPECT_DOUBLE_EQ(SeqSnapBeat(s, 2.6, SSM_Nearest, SGI_WindowSetting), 2.6);
  s.snapOn = true;
  EXPECT_DOUBLE_EQ(SeqSnapBeat(s, 2.6, SSM_Nearest, SGI_WindowSetting), 2.5);
}

struct GridLine {
  double beat;
  bool minor;
  int bar;
  bool operator==(const GridLine&) const = default;
};

std::vector<GridLine> WalkGrid(const SeqGridSettings& s, double from, double to, bool minorLines) {
  std::vector<GridLine> lines;
  SeqGridIterator it(s, from, to);
  while (it.Next(minorLines) && lines.size() < 100) lines.push_back({it.Beat(), it.IsMinor(), it.BarNumber()});
  return lines;
}

TEST(SeqGrid, IteratorWalksMainAndMinorLinesAfterTheStart) {
  // 20 pixels per beat: minor lines every beat, main lines every 4 beats; 0.5 .. 9 widens to 0 .. 12.
  const std::vector<GridLine> all = WalkGrid(GridAt(20), 0.5, 9.0, true);
  ASSERT_EQ(all.size(), 12u);
  for (size_t k = 0; k < all.size(); ++k) {
    EXPECT_DOUBLE_EQ(all[k].beat, double(k + 1)) << k;
    EXPECT_EQ(all[k].minor, (k + 1) % 4 != 0) << k;
  }
  const std::vector<GridLine> main = WalkGrid(GridAt(20), 0.5, 9.0, false);
  EXPECT_EQ(main, (std::vector<GridLine>{{4, false, 2}, {8, false, 3}, {12, false, 4}}));
}

TEST(SeqGrid, IteratorCountsBarsOfTheTimeSignatureInBarMode) {
  // 3/4 in time mode 1: main lines every bar of 3 beats.
  const std::vector<GridLine> main = WalkGrid(GridAt(20, 3, 4, 1), 0.0, 7.0, false);
  EXPECT_EQ(main, (std::vector<GridLine>{{3, false, 2}, {6, false, 3}, {9, false, 4}}));
  // Zoomed out in beat mode: minor steps of 8 beats (16 pixels at 2 px/beat) are coarser than
  // the 4-beat groups and become the main grid; bars still count 4-beat groups.
  const std::vector<GridLine> coarse = WalkGrid(GridAt(2), 0.0, 20.0, true);
  EXPECT_EQ(coarse, (std::vector<GridLine>{{8, false, 3}, {16, false, 5}, {24, false, 7}}));
}

TEST(SeqGrid, IteratorEndsWhereStepsVanishInTheBeatsPrecision) {
  // Scrolled to 1e30 beats a 4-beat step is lost in rounding: the walk ends instead of repeating.
  EXPECT_LE(WalkGrid(GridAt(20), 1e30, 1e30 + 1e15, true).size(), 1u);
  EXPECT_TRUE(WalkGrid(GridAt(20), 8.0, 4.0, true).empty());  // nothing after an end before the start
}

}  // namespace
