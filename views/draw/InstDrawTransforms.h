#pragma once
// Components that change how the chain behind them draws: rotation about a centre, scaling by two
// factors (both through the world transform of the graphics) and clipping to a box. The transform
// or clip is set back before the draw call returns. Rotation and scaling also map mouse positions
// and hit queries for the components behind them, and convert area repaint requests coming up.
// A pulled value that is not finite leaves every call unchanged: a world transform of NaN or
// infinity would leave the graphics unusable for the rest of the pass.
#include "platform/gdiplus/base/GdiplusEnums.h"
#include "views/base/InstViewBase.h"

// 107 CInstDrawRotate
namespace DrawRotatePins {
namespace In { enum : int { kView, kCentreX, kCentreY, kAngle }; }
namespace Out { enum : int { kView }; }
}  // namespace DrawRotatePins

// 162 CInstDrawScale
namespace DrawScalePins {
namespace In { enum : int { kView, kFactorX, kFactorY }; }
namespace Out { enum : int { kView }; }
}  // namespace DrawScalePins

// 428 CInstDrawClip
namespace DrawClipPins {
namespace In { enum : int { kView, kArea, kCombineMode }; }
namespace Out { enum : int { kView }; }
}  // namespace DrawClipPins

// Angle in degrees, clockwise on screen; centre in grid units.
class CInstDrawRotate : public CInstViewBase {
 public:
  CInstDrawRotate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) override;
  void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;

  // A position in grid units rotated back by the angle about the centre, as the components behind
  // see it; unchanged on the centre itself or when a value is not finite.
  static Gdiplus::PointF MapBack(Gdiplus::PointF p, float cx, float cy, float angle);
  // The bounding box of an area rotated by the angle about the centre.
  static Gdiplus::RectF RotatedBounds(const Gdiplus::RectF& area, float cx, float cy, float angle);

 private:
  struct Params {
    float cx, cy, angle;
    bool finite;
  };
  Params Pull();
};

// Factors x and y about the pixel origin of the graphics.
class CInstDrawScale : public CInstViewBase {
 public:
  CInstDrawScale(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) override;
  // Passed on as the bounding box of the area scaled by both factors.
  void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;

 private:
  // The position divided by the factors; unchanged when a factor is 0 or not finite.
  Gdiplus::PointF MapBack(Gdiplus::PointF p);
};

// Combine modes of input 2: 0 or less intersect, 1 union, 2 complement, 3 exclude, 4 or more xor.
class CInstDrawClip : public CInstViewBase {
 public:
  CInstDrawClip(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;

  static Gdiplus::CombineMode CombineModeOf(int32_t value);
};
