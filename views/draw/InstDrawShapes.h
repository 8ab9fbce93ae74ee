#pragma once
// The simple shape components of View chains: line, rectangle outline and fill, rounded
// rectangle outline and fill, ellipse outline and fill, arc. Each pulls its Area and its Pen or
// Colour with the paint stamp, draws once at the pixel box of the Area and passes the call on;
// without an Area, Pen or Colour it draws nothing.
#include "views/base/InstViewBase.h"

namespace Gdiplus {
class Brush;
}

// 62 CInstDrawLine, 219 CInstViewDrawRect, 221 CInstDrawEllipse
namespace DrawOutlinePins {
namespace In { enum : int { kView, kArea, kPen }; }
namespace Out { enum : int { kView }; }
}  // namespace DrawOutlinePins

// 218 CInstViewFillRect, 220 CInstDrawFEllipse
namespace DrawFillPins {
namespace In { enum : int { kView, kArea, kColour }; }
namespace Out { enum : int { kView }; }
}  // namespace DrawFillPins

// 98 CInstDrawRRect
namespace DrawRoundRectPins {
namespace In { enum : int { kView, kArea, kPen, kRadius }; }
namespace Out { enum : int { kView }; }
}  // namespace DrawRoundRectPins

// 53 CInstDrawFRRect
namespace FillRoundRectPins {
namespace In { enum : int { kView, kArea, kColour, kRadius }; }
namespace Out { enum : int { kView }; }
}  // namespace FillRoundRectPins

// 109 CInstViewDrawArc
namespace DrawArcPins {
namespace In { enum : int { kView, kArea, kPen, kStartAngle, kSweepAngle }; }
namespace Out { enum : int { kView }; }
}  // namespace DrawArcPins

// The outlined shapes share one drawing step: the pixel box and the pen at the paint scale.
class CInstDrawOutlineBase : public CInstViewBase {
 public:
  using CInstViewBase::CInstViewBase;

 protected:
  void DrawView(const ViewDrawContext& c) override;
  virtual void DrawOutline(const ViewDrawContext& c, const Gdiplus::RectF& box, const Gdiplus::Pen* pen) = 0;
};

// The filled shapes: the pixel box and a solid brush of the colour.
class CInstDrawFillBase : public CInstViewBase {
 public:
  using CInstViewBase::CInstViewBase;

 protected:
  void DrawView(const ViewDrawContext& c) override;
  virtual void DrawFill(const ViewDrawContext& c, const Gdiplus::RectF& box, const Gdiplus::Brush* brush) = 0;
};

class CInstDrawLine : public CInstDrawOutlineBase {
 public:
  CInstDrawLine(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawOutline(const ViewDrawContext& c, const Gdiplus::RectF& box, const Gdiplus::Pen* pen) override;
};

class CInstViewDrawRect : public CInstDrawOutlineBase {
 public:
  CInstViewDrawRect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawOutline(const ViewDrawContext& c, const Gdiplus::RectF& box, const Gdiplus::Pen* pen) override;
};

class CInstDrawEllipse : public CInstDrawOutlineBase {
 public:
  CInstDrawEllipse(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawOutline(const ViewDrawContext& c, const Gdiplus::RectF& box, const Gdiplus::Pen* pen) override;
};

// Corner radius: input 3 times the scale; one grid unit when input 3 is unlinked.
class CInstDrawRRect : public CInstDrawOutlineBase {
 public:
  CInstDrawRRect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawOutline(const ViewDrawContext& c, const Gdiplus::RectF& box, const Gdiplus::Pen* pen) override;
};

// Start and sweep angles in degrees, clockwise on screen; pulled only when box and pen are there.
class CInstViewDrawArc : public CInstDrawOutlineBase {
 public:
  CInstViewDrawArc(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawOutline(const ViewDrawContext& c, const Gdiplus::RectF& box, const Gdiplus::Pen* pen) override;
};

class CInstViewFillRect : public CInstDrawFillBase {
 public:
  CInstViewFillRect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawFill(const ViewDrawContext& c, const Gdiplus::RectF& box, const Gdiplus::Brush* brush) override;
};

class CInstDrawFEllipse : public CInstDrawFillBase {
 public:
  CInstDrawFEllipse(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawFill(const ViewDrawContext& c, const Gdiplus::RectF& box, const Gdiplus::Brush* brush) override;
};

class CInstDrawFRRect : public CInstDrawFillBase {
 public:
  CInstDrawFRRect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawFill(const ViewDrawContext& c, const Gdiplus::RectF& box, const Gdiplus::Brush* brush) override;
};
