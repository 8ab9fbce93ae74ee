#pragma once
// Gradient fills of a box (linear at an angle, or radial from a centre) and the smoothing
// component that sets the drawing quality for the chain behind it.
#include "views/base/InstViewBase.h"

// 446 CInstFillLinearGradRect
namespace LinearGradientPins {
namespace In { enum : int { kView, kArea, kShape, kStartColour, kEndColour, kAngle }; }
namespace Out { enum : int { kView }; }
}  // namespace LinearGradientPins

// 447 CInstFillRadialGradRect
namespace RadialGradientPins {
namespace In { enum : int { kView, kArea, kShape, kCentreColour, kSurroundColour, kCentreX, kCentreY, kFocusX, kFocusY }; }
namespace Out { enum : int { kView }; }
}  // namespace RadialGradientPins

// 224 CInstSmooth
namespace SmoothPins {
namespace In { enum : int { kView, kSmooth, kClearType }; }
namespace Out { enum : int { kView }; }
}  // namespace SmoothPins

// Fills an ellipse when the shape word contains "ell" (any case), else the box.
class CInstFillLinearGradRect : public CInstViewBase {
 public:
  CInstFillLinearGradRect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawView(const ViewDrawContext& c) override;
};

// Fills the box when the shape word contains "rect" (any case), else an ellipse.
class CInstFillRadialGradRect : public CInstViewBase {
 public:
  CInstFillRadialGradRect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawView(const ViewDrawContext& c) override;
};

// Smooth: high-quality smoothing; else none. ClearType text follows input 2 when linked, else the
// opposite of smooth. The settings hold for the chain behind it only.
class CInstSmooth : public CInstViewBase {
 public:
  CInstSmooth(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;
};
