#pragma once
// Data graphs on View chains: dots of a float array, lines of a float array (straight or as a
// cardinal spline, optionally filled down to the baseline) and lines through a point array. Values
// run from 0 at the bottom of the box to 1 at the top, or from -1 to 1 when bipolar.
#include "views/base/InstViewBase.h"

// 618 CInstDrawGraphDots
namespace GraphDotsPins {
namespace In { enum : int { kView, kValues, kArea, kColour, kRadius, kBipolar }; }
namespace Out { enum : int { kView }; }
}  // namespace GraphDotsPins

// 230 CInstDrawGraphLines
namespace GraphLinesPins {
namespace In { enum : int { kView, kValues, kArea, kPen, kBipolar, kLogX, kCurve, kFillMode }; }
namespace Out { enum : int { kView }; }
}  // namespace GraphLinesPins

// 241 CInstDrawPALines
namespace PointArrayLinesPins {
namespace In { enum : int { kView, kArea, kPoints, kPen, kBipolar, kCurve }; }
namespace Out { enum : int { kView }; }
}  // namespace PointArrayLinesPins

// Needs two values at least; an unlinked bipolar input counts as true.
class CInstDrawGraphDots : public CInstViewBase {
 public:
  CInstDrawGraphDots(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawView(const ViewDrawContext& c) override;
};

// Fill mode 1: solid in the pen's colour; 2: a path gradient from the pen's colour at the edge to
// its faint copy at the baseline's start; other values: no fill.
class CInstDrawGraphLines : public CInstViewBase {
 public:
  CInstDrawGraphLines(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawView(const ViewDrawContext& c) override;
};

class CInstDrawPALines : public CInstViewBase {
 public:
  CInstDrawPALines(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawView(const ViewDrawContext& c) override;
};
